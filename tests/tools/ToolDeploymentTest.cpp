/*
 * Tests deployToolFiles the way the program's start runs it: the memo and tools record tables
 * under run/file are opened, or created if missing, and then the tool archives are unpacked, the
 * updater and config files are written, and the panel's rows in the tools table are added or
 * restored. An ArchiveSource supplies the archives, and a test can narrow it to leave one archive
 * out and make another fail. start() can be called again on the same folder to model later starts.
 * Tests then read rows, files, config values and the ToolLists filled for cleanup.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "ToolFixtures.h"
#include "drawing/PngCodec.h"
#include "platform/RecordTable.h"
#include "platform/fake/FakeProcesses.h"
#include "settings/IniFile.h"
#include "tools/ToolArchives.h"
#include "tools/ToolCleanup.h"
#include "tools/ToolDeployment.h"
#include "updater/UpdaterDeployment.h"
#include "workspace/ToolsTable.h"

namespace lz {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// One start of the program as far as the deployment goes: the tables opened (created when
// missing) the way the program opens them, then the file steps.
class ToolDeploymentTest : public ::testing::Test {
 protected:
  // The archives are built in their own temporary folder, apart from the run folder.
  ToolDeploymentTest() : archives(work.path()) {}

  void start(ArchiveSource source = {}) {
    // Opened so that db.edb exists beside cx.edb, as after a real start; only the tools table is
    // read.
    memos = RecordTable::open(run / "file/db.edb", memoTableLayout());
    tools = RecordTable::open(run / "file/cx.edb", toolsTableLayout());
    ASSERT_TRUE(memos && tools);
    DeploymentSetup setup;
    setup.runDir = run;
    setup.archives = source ? source : archives.source();
    // The real writeUpdaterWhenChanged, so the updater test sees actual rewrites or their absence.
    setup.writeUpdater = [](const fs::path& dir) { return writeUpdaterWhenChanged(dir); };
    setup.executableIcon = [](const std::string& path) {
      return std::vector<std::uint8_t>(path.begin(), path.end());  // tells which file it came from
    };
    // Counts how often deployment hands control back for events; a first start in an empty folder
    // makes 5 such calls.
    setup.processEvents = [this] { ++eventTurns; };
    deployToolFiles(setup, *tools, lists);
  }

  std::vector<std::pair<std::string, std::string>> rows() {
    std::vector<std::pair<std::string, std::string>> out;
    // Records are numbered from 1, so n runs from 1 to recordCount inclusive.
    for (int n = 1; n <= tools->recordCount(); ++n) {
      tools->goTo(n);
      out.emplace_back(tools->readText(kToolNameField), tools->readText(kToolPathField));
    }
    return out;
  }
  void goToRow(const std::string& name) {
    for (int n = 1; n <= tools->recordCount(); ++n)
      if (tools->goTo(n) && tools->readText(kToolNameField) == name) return;
    // Reached only when no row matched. FAIL returns from this helper only, and the calling test
    // goes on.
    FAIL() << "no row " << name;
  }

  test::TempDir work;
  test::TempDir runFolder;
  fs::path run = runFolder.path();
  test::StandInArchives archives;
  std::unique_ptr<RecordTable> memos, tools;
  ToolLists lists;
  int eventTurns = 0;
};

std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Files ending in -journal, -wal or -shm are skipped, since whether they exist depends on how
    // the tables are open at that moment.
    if (!name.ends_with("-journal") && !name.ends_with("-wal") && !name.ends_with("-shm")) names.insert(name);
  }
  return names;
}

TEST_F(ToolDeploymentTest, FirstStartInAnEmptyFolderDeploysEverythingAndAddsTheFourRows) {
  start();
  EXPECT_EQ(namesIn(run / "file"), (std::set<std::string>{"cx.edb", "db.edb", "更新.exe", "clock.wav", "doziz",
                                                          "resizer", "dedud", "Everything", "Tabvelo.exe"}));
  EXPECT_EQ(readFile(run / "file/doziz/使用说明.txt"), "help") << "GB18030 entry name";
  // Exactly 0755, taken from the entry's Unix mode.
  EXPECT_TRUE(fs::status(run / "file/doziz/doziz.exe").permissions() == fs::perms(0755));
  EXPECT_TRUE(fs::exists(run / "file/resizer/resizer-cli"));
  EXPECT_EQ(eventTurns, 5);

  const std::string r = run.string();
  // Four rows in this order. The music and conversion rows name their idle .dll paths.
  EXPECT_EQ(rows(),
            (std::vector<std::pair<std::string, std::string>>{{"*图片尺寸改变器", r + "/file/resizer/resizer.exe"},
                                                              {"*Tabvelo", r + "/file/Tabvelo.exe"},
                                                              {"*音乐下载", r + "/file/Kavrin/pelu.dll"},
                                                              {"*万能格式转换", r + "/file/Zeldor/tirn.dll"}}));
  goToRow("*图片尺寸改变器");
  const auto resizerIcon = tools->readBytes(kToolIconField);
  // An exe row's icon comes from executableIcon, which here returns the path's bytes.
  EXPECT_EQ(std::string(resizerIcon.begin(), resizerIcon.end()), r + "/file/resizer/resizer.exe");
  goToRow("*音乐下载");
  // The music row's icon is a decodable 32×32 PNG rather than executableIcon's path bytes.
  const auto musicIcon = decodePng(tools->readBytes(kToolIconField));
  ASSERT_TRUE(musicIcon);
  EXPECT_EQ(musicIcon->width, 32);
  EXPECT_EQ(musicIcon->height, 32);

  // The names deployment appended on this start; every start appends them again.
  EXPECT_EQ(lists.toolProcessNames,
            (std::vector<std::string>{"doziz.exe", "resizer.exe", "Tabvelo.exe", "dedud.exe", "Everything.exe"}));
  // The quotes are part of the value the screenshot tool reads.
  const std::string doziz = readFile(run / kScreenshotConfig);
  EXPECT_NE(doziz.find("snip=\"201326680, 88\""), std::string::npos) << doziz;
  EXPECT_NE(doziz.find("paste=\"201326672, 80\""), std::string::npos) << doziz;
  IniFile ocr(run / kOcrConfig);
  EXPECT_EQ(ocr.readSetting("快捷键", "文字识别"), "Ctrl+Alt+C");
  EXPECT_EQ(ocr.readSetting("工具栏", "翻译"), "True");
}

TEST_F(ToolDeploymentTest, LaterStartsRestoreWhatThePanelOwnsAndKeepWhatTheUserOwns) {
  start();
  goToRow("*图片尺寸改变器");
  tools->writeText(kToolNameField, "我的缩放");
  goToRow("*Tabvelo");
  tools->deleteCurrent();
  // purge removes the deleted record for good, so the next start finds the row missing.
  tools->purge();
  // The user's own clock.wav must survive the next start, while the edited updater differs from
  // the carried one and is rewritten.
  writeFile(run / "file/clock.wav", "my own ring");
  writeFile(run / "file/更新.exe", "edited");
  fs::remove(run / "file/dedud/dedud.exe");
  IniFile(run / kOcrConfig).writeSetting("工具栏", "翻译", "False");
  fs::remove(run / "file/doziz/使用说明.txt");  // the tool is there: nothing is unpacked again
  // Keys an earlier version wrote (Shift+J, F6) are replaced; a key the user chose stays.
  ASSERT_TRUE(
      IniFile(run / kScreenshotConfig).writeSettings("Hotkey", {{"snip", "\"33554506, 74\""}, {"paste", "Super+F6"}}));

  start();
  const std::string r = run.string();
  // The renamed row is back under its panel name in its old place, and the deleted Tabvelo row is
  // added again at the end.
  EXPECT_EQ(rows(),
            (std::vector<std::pair<std::string, std::string>>{{"*图片尺寸改变器", r + "/file/resizer/resizer.exe"},
                                                              {"*音乐下载", r + "/file/Kavrin/pelu.dll"},
                                                              {"*万能格式转换", r + "/file/Zeldor/tirn.dll"},
                                                              {"*Tabvelo", r + "/file/Tabvelo.exe"}}));
  EXPECT_EQ(readFile(run / "file/clock.wav"), "my own ring");
  EXPECT_NE(readFile(run / "file/更新.exe"), "edited");
  // The removed dedud.exe comes back, so a missing tool file makes its archive unpack again.
  EXPECT_EQ(readFile(run / "file/dedud/dedud.exe"), "d");
  EXPECT_EQ(IniFile(run / kOcrConfig).readSetting("工具栏", "翻译"), "True");
  // The file holds the value in quotes, and readSetting returns it without them.
  EXPECT_EQ(IniFile(run / kScreenshotConfig).readSetting("Hotkey", "snip"), "201326680, 88");
  EXPECT_EQ(IniFile(run / kScreenshotConfig).readSetting("Hotkey", "paste"), "201326672, 80");
  EXPECT_FALSE(fs::exists(run / "file/doziz/使用说明.txt"));
  // Once unpacked, the copied archive is not left in run/file.
  EXPECT_FALSE(fs::exists(run / "file/dedud.zip"));
  EXPECT_EQ(lists.toolProcessNames.size(), 10u) << "appended at every deployment";
}

TEST_F(ToolDeploymentTest, TheUpdaterIsRewrittenOnlyWhenItDiffers) {
  start();
  const auto updater = run / "file/更新.exe";
  const std::string carried = readFile(updater);
  // Guards that a real updater of some size was carried, so the byte change below is meaningful.
  ASSERT_GT(carried.size(), 1000u);
  // Compares the file's inode across starts; the test treats an unchanged inode as the file having
  // been left in place.
  auto inode = [&] {
    struct stat st {};
    stat(updater.c_str(), &st);
    return st.st_ino;
  };
  const auto written = inode();
  fs::last_write_time(updater, fs::last_write_time(updater) - std::chrono::hours(1));  // copied by hand
  start();
  start();
  EXPECT_EQ(inode(), written) << "the same bytes are not written again";
  writeFile(updater, carried.substr(0, carried.size() - 1) + "x");  // same size, one byte differs
  start();
  // A file of the same size with one byte changed is rewritten, so the comparison covers the
  // bytes, not just the size.
  EXPECT_EQ(readFile(updater), carried);
}

TEST_F(ToolDeploymentTest, AnArchiveThatFailsToUnpackStaysAndIsTriedAgainAtTheNextStart) {
  // Everything.zip is left out of the source and dedud.zip is made to fail.
  start(archives.source({"Everything.zip"}, {"dedud.zip"}));
  EXPECT_TRUE(fs::exists(run / "file/dedud.zip"));
  EXPECT_FALSE(fs::exists(run / "file/dedud"));
  EXPECT_FALSE(fs::exists(run / "file/Everything")) << "a tool this build does not carry";
  EXPECT_FALSE(fs::exists(run / "file/Everything.zip"));
  // Still five names, although two tools are missing: the list does not depend on which archives
  // unpacked.
  EXPECT_EQ(lists.toolProcessNames.size(), 5u);

  // A second start with the full source unpacks both the failed archive and the one left out.
  start();
  EXPECT_EQ(readFile(run / "file/dedud/dedud.exe"), "d");
  EXPECT_FALSE(fs::exists(run / "file/dedud.zip"));
  EXPECT_TRUE(fs::exists(run / "file/Everything/Everything.exe"));
}

TEST_F(ToolDeploymentTest, ALeftoverSiblingProgramGetsItsIdleNameUnlessThatExists) {
  struct Case {
    bool dllToo;
    const char* dllAfter;
    const char* exeAfter;  // "" = gone
  };
  // Without pelu.dll, the leftover .exe is renamed to it. With both names present, the .exe stays
  // and the .dll keeps its own contents.
  for (const Case& c : {Case{false, "running copy", ""}, Case{true, "idle copy", "running copy"}}) {
    fs::remove_all(run / "file/Kavrin");
    writeFile(run / "file/Kavrin/pelu.exe", "running copy");
    if (c.dllToo) writeFile(run / "file/Kavrin/pelu.dll", "idle copy");
    start();
    EXPECT_EQ(readFile(run / "file/Kavrin/pelu.dll"), c.dllAfter);
    // exeAfter is an empty string for "gone", so its first character decides whether the .exe
    // should exist.
    EXPECT_EQ(fs::exists(run / "file/Kavrin/pelu.exe"), *c.exeAfter != '\0');
    if (*c.exeAfter) {
      EXPECT_EQ(readFile(run / "file/Kavrin/pelu.exe"), c.exeAfter);
    }
  }
}

TEST(ResidentTools, StartOnlyWhatIsThere) {
  test::TempDir run;
  writeFile(run / "file/dedud/dedud.exe", "d");
  FakeProcesses processes;
  startResidentTools(processes, run.path());
  ASSERT_EQ(processes.started.size(), 1u);
  // Only dedud.exe exists, so only it is started, with no arguments.
  EXPECT_EQ(processes.started[0], std::vector<std::string>{(run.path() / "file/dedud/dedud.exe").string()});
}

}  // namespace
}  // namespace lz
