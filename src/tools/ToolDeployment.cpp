#include "tools/ToolDeployment.h"

#include <cmath>
#include <fstream>

#include "drawing/PngCodec.h"
#include "drawing/RgbaImage.h"
#include "platform/Processes.h"
#include "platform/RecordTable.h"
#include "resources/ChimeSound.h"
#include "settings/GlobalKeys.h"
#include "settings/IniFile.h"
#include "tools/SafeUnzip.h"
#include "tools/ToolCleanup.h"
#include "workspace/Launching.h"
#include "workspace/ToolsTable.h"

namespace lz {
namespace fs = std::filesystem;

namespace {

bool writeArchive(const fs::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

void writeToolSettings(const fs::path& runDir, std::string_view processName) {
  // The tools' own keys, which type nothing in other programs (an earlier version wrote Shift+J,
  // F6 and Shift+H here). A tool that is missing has no folder to write into, and a tool whose
  // settings cannot be written keeps its own defaults.
  if (processName == "doziz.exe") {
    IniFile(runDir / kScreenshotConfig)
        .writeSettings("Hotkey", {{"snip", kScreenshotSnipValue}, {"paste", kScreenshotPasteValue}});
  } else if (processName == "dedud.exe") {
    IniFile ini(runDir / kOcrConfig);
    ini.writeSetting("快捷键", "文字识别", kOcrKeyValue);
    ini.writeSetting("工具栏", "翻译", "True");
  }
}

void deployPackage(const DeploymentSetup& setup, const ToolPackage& package) {
  std::error_code ec;
  if (fs::exists(setup.runDir / package.testFile, ec)) return;
  const auto bytes = setup.archives ? setup.archives(package.archive) : std::nullopt;
  if (!bytes) return;  // this build does not carry the tool
  const fs::path archive = setup.runDir / "file" / package.archive;
  if (!writeArchive(archive, *bytes)) return;
  if (setup.processEvents) setup.processEvents();
  // An archive that did not unpack stays; the test file is still missing, so the next start
  // writes and unpacks it again.
  if (safeUnzip(archive, setup.runDir / package.unpackInto, setup.runDir) == 1) fs::remove(archive, ec);
}

// ---- the sibling tools' pictures ----

void fillDisc(RgbaImage& image, double cx, double cy, double rx, double ry, std::uint32_t colour) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) image.set(x, y, colour);
    }
}

void fillRect(RgbaImage& image, int left, int top, int width, int height, std::uint32_t colour) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (image.contains(x, y)) image.set(x, y, colour);
}

// A horizontal arrow from `fromX` to `toX` (either direction) along row `y`.
void arrow(RgbaImage& image, int fromX, int toX, int y, std::uint32_t colour) {
  const int left = std::min(fromX, toX);
  fillRect(image, left, y - 1, std::abs(toX - fromX), 3, colour);
  const int step = toX > fromX ? -1 : 1;
  for (int i = 0; i < 6; ++i) fillRect(image, toX + step * i, y - (5 - i), 1, 2 * (5 - i) + 1, colour);
}

}  // namespace

const std::array<ToolPackage, 5>& toolPackages() {
  static const std::array<ToolPackage, 5> table = {{
      {"file/doziz/doziz.exe", "doziz.zip", "file/doziz", "doziz.exe"},
      {"file/resizer/resizer.exe", "resizer.zip", "file/resizer", "resizer.exe"},
      {"file/Tabvelo.exe", "Tabvelo.zip", "file", "Tabvelo.exe"},
      {"file/dedud/dedud.exe", "dedud.zip", "file/dedud", "dedud.exe"},
      {"file/Everything/Everything.exe", "Everything.zip", "file/Everything", "Everything.exe"},
  }};
  return table;
}

const std::array<SiblingTool, 2>& siblingTools() {
  static const std::array<SiblingTool, 2> table = {{
      {"Kavrin", "file/Kavrin/pelu.dll", "file/Kavrin/pelu.exe", "*音乐下载", "Kavrin版本"},
      {"Zeldor", "file/Zeldor/tirn.dll", "file/Zeldor/tirn.exe", "*万能格式转换", "Zeldor版本"},
  }};
  return table;
}

void maintainBuiltInRow(RecordTable& tools, const std::string& path, const std::string& name,
                        const std::function<std::vector<std::uint8_t>()>& icon) {
  for (int n = 1; n <= tools.recordCount(); ++n) {
    if (!tools.goTo(n) || tools.readText(kToolPathField) != path) continue;
    if (tools.readText(kToolNameField) != name) tools.writeText(kToolNameField, name);
    return;
  }
  // One transaction: a row is never left without its name or picture.
  tools.beginChanges();
  const bool written = tools.appendBlank() && tools.writeText(kToolPathField, path) &&
                       tools.writeText(kToolNameField, name) && tools.writeBytes(kToolIconField, icon());
  if (written)
    tools.commitChanges();
  else
    tools.rollbackChanges();
}

void deployToolFiles(const DeploymentSetup& setup, RecordTable& tools, ToolLists& lists) {
  const fs::path& run = setup.runDir;
  std::error_code ec;
  fs::create_directories(run / "file", ec);
  if (setup.writeUpdater) setup.writeUpdater(run);
  ensureChimeFile(run / "file" / "clock.wav");

  auto builtInRow = [&](const BuiltInRow& row) {
    const std::string path = (run / row.path).string();
    maintainBuiltInRow(tools, path, row.name,
                       [&] { return setup.executableIcon ? setup.executableIcon(path) : std::vector<std::uint8_t>{}; });
  };
  for (const ToolPackage& package : toolPackages()) {
    deployPackage(setup, package);
    lists.toolProcessNames.push_back(package.processName);
    writeToolSettings(run, package.processName);
    if (std::string_view(package.testFile) == kResizerRow.path) builtInRow(kResizerRow);
    if (std::string_view(package.testFile) == kTabveloRow.path) builtInRow(kTabveloRow);
  }

  for (const SiblingTool& tool : siblingTools()) {
    // Left over from a run that did not end normally; when both names exist both stay, and a
    // name that cannot be changed is tried again at the next start.
    if (isExistingFile((run / tool.activeFile).string()))
      renameIfValidPath((run / tool.activeFile).string(), (run / tool.idleFile).string());
  }
  const std::vector<std::uint8_t> siblingIcons[] = {musicToolIcon(), conversionToolIcon()};
  for (std::size_t i = 0; i < siblingTools().size(); ++i) {
    const SiblingTool& tool = siblingTools()[i];
    maintainBuiltInRow(tools, (run / tool.idleFile).string(), tool.rowName, [&] { return siblingIcons[i]; });
  }
}

void startResidentTools(Processes& processes, const fs::path& runDir) {
  for (const char* tool : {"file/doziz/doziz.exe", "file/dedud/dedud.exe"}) {
    const fs::path exe = runDir / tool;
    // A tool this build does not carry is not started in vain.
    if (isExistingFile(exe.string())) processes.startDetached({exe.string()}, exe.parent_path().string());
  }
}

std::vector<std::uint8_t> musicToolIcon() {
  RgbaImage image(32, 32);
  fillDisc(image, 16, 16, 15.5, 15.5, argb(255, 0x2F, 0x80, 0xED));
  const std::uint32_t white = argb(255, 255, 255, 255);
  fillDisc(image, 11.5, 22.5, 4.5, 3.5, white);  // two quavers joined by a beam
  fillDisc(image, 21.5, 20.5, 4.5, 3.5, white);
  fillRect(image, 14, 8, 2, 15, white);
  fillRect(image, 24, 6, 2, 15, white);
  fillRect(image, 14, 6, 12, 4, white);
  return encodePng(image);
}

std::vector<std::uint8_t> conversionToolIcon() {
  RgbaImage image(32, 32);
  const std::uint32_t orange = argb(255, 0xF5, 0x8A, 0x1F);
  fillRect(image, 3, 1, 26, 30, orange);  // a rounded square
  fillRect(image, 1, 3, 30, 26, orange);
  fillDisc(image, 3, 3, 2, 2, orange);
  fillDisc(image, 29, 3, 2, 2, orange);
  fillDisc(image, 3, 29, 2, 2, orange);
  fillDisc(image, 29, 29, 2, 2, orange);
  const std::uint32_t white = argb(255, 255, 255, 255);
  arrow(image, 6, 26, 11, white);
  arrow(image, 26, 6, 21, white);
  return encodePng(image);
}

}  // namespace lz
