#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

class Processes;
class RecordTable;
struct ToolLists;

// One packaged tool. Paths are relative to the run directory.
struct ToolPackage {
  const char* testFile;     // present = already unpacked
  const char* archive;      // the carried archive's name, written to "file/<archive>"
  const char* unpackInto;   // the folder the archive is unpacked into
  const char* processName;  // appended to the tool process list at every start
};

// In the order they are deployed: screenshot, picture resizer, spreadsheet tool, text
// recognition, file-name search.
const std::array<ToolPackage, 5>& toolPackages();

// A tool downloaded on first use; its file carries ".dll" while the tool is idle.
struct SiblingTool {
  const char* folder;      // under "file/"
  const char* idleFile;    // relative to the run directory
  const char* activeFile;  // the name it runs under
  const char* rowName;     // its built-in tools row
  const char* versionKey;  // config.ini [chengxu]: the version the feed announces
};
// Music download, then format conversion.
const std::array<SiblingTool, 2>& siblingTools();

// The built-in tools rows the program keeps, by relative path; their names start with "*".
struct BuiltInRow {
  const char* path;
  const char* name;
};
inline constexpr BuiltInRow kResizerRow{"file/resizer/resizer.exe", "*图片尺寸改变器"};
inline constexpr BuiltInRow kTabveloRow{"file/Tabvelo.exe", "*Tabvelo"};

// The tool settings the panel's key presses rely on, written at every start.
inline constexpr const char* kScreenshotConfig = "file/doziz/config.ini";
inline constexpr const char* kOcrConfig = "file/dedud/Data/config.ini";

// The archives the program carries: the bytes of one by name, nothing when this build does
// not carry it.
using ArchiveSource = std::function<std::optional<std::span<const std::uint8_t>>(std::string_view archive)>;

struct DeploymentSetup {
  std::filesystem::path runDir;
  ArchiveSource archives;
  // Writes "file/更新.exe" afresh; a failure (the updater running) is ignored.
  std::function<bool(const std::filesystem::path& runDir)> writeUpdater;
  // The picture the desktop shows for an executable, as stored in a tools row (PNG bytes,
  // empty when it has none).
  std::function<std::vector<std::uint8_t>(const std::string& path)> executableIcon;
  // Lets pending window events run once before an archive is unpacked.
  std::function<void()> processEvents;
};

// The file steps of the start-up deployment on an open tools table: the updater, the alarm
// sound (only when missing), every carried package whose test file is missing (written,
// unpacked, deleted when unpacked; left for the next start otherwise), the tool process list,
// the tool settings, the built-in rows, and leftover sibling ".exe" files named ".dll" again.
// Nothing is reported: a step that fails leaves its part for the next start.
void deployToolFiles(const DeploymentSetup& setup, RecordTable& tools, ToolLists& lists);

// Finds the row with exactly this path and gives it `name`; otherwise appends a row with the
// path, the name and `icon()` (only asked for when a row is added).
void maintainBuiltInRow(RecordTable& tools, const std::string& path, const std::string& name,
                        const std::function<std::vector<std::uint8_t>()>& icon);

// Starts the screenshot and text-recognition tools without arguments, without waiting.
void startResidentTools(Processes& processes, const std::filesystem::path& runDir);

// The 32×32 pictures of the sibling tools' rows (PNG, drawn by the program).
std::vector<std::uint8_t> musicToolIcon();
std::vector<std::uint8_t> conversionToolIcon();

}  // namespace lz
