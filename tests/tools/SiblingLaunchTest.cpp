/*
 * Tests launchSiblingTool for rows that name a sibling tool's .dll under file/<tool>. When the
 * tool folder is missing, the group is downloaded from the fixture's local server through the
 * download port; the .dll is then opened under its .exe name, and that path is returned and passed
 * to the watch port. launch() builds the ports from fakes and recording lambdas, so each test
 * reads back downloads, watched paths, relaunches, messages and terminated process ids. Settings
 * under "chengxu" give each tool's published group and the announced version that decides whether
 * an update is offered.
 */
#include "DownloadFixture.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeUi.h"
#include "shell/AutoHide.h"
#include "tools/DownloadJob.h"
#include "tools/SiblingLaunch.h"

namespace lz {
namespace {
namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// Ignores every report, so runDownloadJob can run without a window.
class QuietObserver : public DownloadJobObserver {
  void groupStarted(const std::string&, const std::string&, const std::string&) override {}
  void progress(const std::string&, const std::string&) override {}
  void headline(const std::string&) override {}
};

// The launch of the two sibling tools' rows, with the real download of their groups from a
// local server in place of the download window.
class SiblingLaunchTest : public test::DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    // Reports a 64-bit system by default; the conversion-tool test sets 0 to see the refusal.
    osBits = 64;
  }
  std::optional<std::string> launch(const std::string& relative) {
    // The trailing empty members are filled by the lambda assignments below.
    SiblingLaunchPorts ports{processes, ui, settings, autoHide, osBits, runDir.path(), {}, {}, {}};
    // Runs the real download job and records the tool folder, so the unpacked files are there by
    // the time launch returns.
    ports.download = [this](const DownloadJob& job) {
      downloads.push_back(job.toolFolder);
      DownloadJobSetup setup;
      setup.runDir = runDir.path();
      setup.caFile = s_server->caFile();
      QuietObserver observer;
      runDownloadJob(job, setup, settings, observer);
    };
    ports.relaunch = [this] { ++relaunches; };
    ports.watch = [this](const std::string& path) { watched.push_back(path); };
    // operator[] gives an empty path for a pid with no recorded executable.
    ports.executableOf = [this](int pid) { return executables[pid]; };
    return launchSiblingTool((runDir.path() / relative).string(), ports);
  }
  std::string path(const std::string& relative) { return (runDir.path() / relative).string(); }

  AutoHide autoHide;
  int osBits = 0;
  FakeProcesses processes;
  FakeUi ui;
  std::vector<std::string> downloads;
  std::vector<std::string> watched;
  std::map<int, fs::path> executables;
  int relaunches = 0;
};

TEST_F(SiblingLaunchTest, AMissingToolIsDownloadedThenStartedUnderItsExeName) {
  // The group's archive holds pelu.dll carrying the marker for 2.1, the same as the announced
  // version.
  settings.write("chengxu", "Kavrin", publish("Kavrin1.zip", {{"pelu.dll", "music LZ-FILE-VERSION:2.1"}}));
  settings.write("chengxu", "Kavrin版本", "2.1");
  EXPECT_EQ(launch("file/Kavrin/pelu.dll"), path("file/Kavrin/pelu.exe"));
  EXPECT_EQ(downloads, std::vector<std::string>{"Kavrin"});
  EXPECT_EQ(readFile(runDir / "file/Kavrin/pelu.exe"), "music LZ-FILE-VERSION:2.1");
  // The .dll name is kept only while the tool is idle; once it is started, only the .exe name
  // exists.
  EXPECT_FALSE(fs::exists(runDir / "file/Kavrin/pelu.dll"));
  EXPECT_TRUE(ui.messages().empty()) << "the same version is no update";
  EXPECT_EQ(watched, std::vector<std::string>{path("file/Kavrin/pelu.exe")});
}

TEST_F(SiblingLaunchTest, APresentToolStartsWithoutDownloadUnlessAPartIsLeftOver) {
  writeFile(runDir / "file/Kavrin/pelu.dll", "music");
  EXPECT_EQ(launch("file/Kavrin/pelu.dll"), path("file/Kavrin/pelu.exe"));
  EXPECT_TRUE(downloads.empty());
  // Back to idle as the clean-up leaves it; the next launch is watched once more.
  fs::rename(runDir / "file/Kavrin/pelu.exe", runDir / "file/Kavrin/pelu.dll");
  // A part archive left beside the folder makes the launch download again, even though pelu.dll is
  // present.
  writeFile(runDir / "file/Kavrin1.zip", "part");
  settings.write("chengxu", "Kavrin", "");
  launch("file/Kavrin/pelu.dll");
  EXPECT_EQ(downloads, std::vector<std::string>{"Kavrin"});
  // Each launch passes its path to the watch port, so two launches give two entries.
  EXPECT_EQ(watched.size(), 2u);
}

TEST_F(SiblingLaunchTest, TheConversionToolNeedsA64BitSystem) {
  // With osBits at 0, the Zeldor tool is refused.
  osBits = 0;
  writeFile(runDir / "file/Zeldor/tirn.exe", "leftover");
  EXPECT_EQ(launch("file/Zeldor/tirn.dll"), std::nullopt);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kNeeds64BitMessage});
  EXPECT_TRUE(fs::exists(runDir / "file/Zeldor/tirn.dll")) << "the leftover was named back first";
  EXPECT_TRUE(downloads.empty());
  EXPECT_TRUE(watched.empty());

  writeFile(runDir / "file/Kavrin/pelu.dll", "music");
  // The refusal applies only to that tool; the music tool still opens on the same system.
  EXPECT_TRUE(launch("file/Kavrin/pelu.dll"));
}

TEST_F(SiblingLaunchTest, OnlyANewerAnnouncedVersionIsOffered) {
  struct Case {
    const char* announced;
    int answer;
    bool asked;
    bool relaunched;
  };
  // The installed file carries version 2.0. 2.1 and 2.10 are newer and asked about; 1.9 is older
  // and 2.0.0 counts as equal, so neither asks. Only a yes to a newer version leads to a relaunch.
  for (const Case& c : {Case{"2.1", kAnswerNo, true, false}, Case{"1.9", kAnswerYes, false, false},
                        Case{"2.0.0", kAnswerYes, false, false}, Case{"2.10", kAnswerYes, true, true}}) {
    SCOPED_TRACE(c.announced);
    fs::remove_all(runDir / "file");
    // The marker sits between NUL bytes as in a binary; the explicit length of 24 keeps both
    // embedded NULs.
    writeFile(runDir / "file/Kavrin/pelu.dll", std::string("bin\0LZ-FILE-VERSION:2.0\0", 24));
    settings.write("chengxu", "Kavrin版本", c.announced);
    // A fresh FakeUi for each case, so messages and queued answers do not carry over.
    ui = FakeUi{};
    ui.messageAnswers = {c.answer};
    relaunches = 0;
    const auto opened = launch("file/Kavrin/pelu.dll");
    EXPECT_EQ(ui.messages().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(ui.messages()[0], "该软件现版本：2.0，发现有新版本：" + std::string(c.announced) + "，是否更新？");
    }
    EXPECT_EQ(relaunches, c.relaunched ? 1 : 0);
    EXPECT_EQ(opened.has_value(), !c.relaunched);
    EXPECT_EQ(fs::exists(runDir / "file/Kavrin"), !c.relaunched) << "the update starts from an empty folder";
  }
}

TEST_F(SiblingLaunchTest, ARunningCopyOfOursIsEndedAndAStrangerKept) {
  writeFile(runDir / "file/Kavrin/pelu.dll", "music");
  // Both processes have the same exe name. Only the one whose executable lies in this run folder's
  // tool folder is ended.
  processes.running = {{21, "pelu.exe"}, {22, "pelu.exe"}};
  executables[21] = "/opt/other/pelu.exe";
  executables[22] = runDir / "file/Kavrin/pelu.exe";
  launch("file/Kavrin/pelu.dll");
  EXPECT_EQ(processes.terminated, std::vector<int>{22});
}

TEST_F(SiblingLaunchTest, ADllRowOutsideTheToolAreaIsOpenedAsItStands) {
  // A user's library under some other "file/" folder: nothing renamed, ended or removed.
  const fs::path other = runDir / "profile/file/Kavrin/pelu.dll";
  writeFile(other, "library");
  processes.running = {{23, "pelu.exe"}};
  // Outside run/file the row's path is returned unchanged, and the running pelu.exe is left alone.
  EXPECT_EQ(launch("profile/file/Kavrin/pelu.dll"), other.string());
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(processes.terminated.empty());
}

TEST(FileVersion, TheMarkerIsReadFromTheFileBytes) {
  test::TempDir dir;
  // The literal is split after \x7f so the hex escape does not swallow the following letters. The
  // first marker has no version, so the reader must go on to the second. The length 45 ends right
  // after the NUL that follows 1.2.3, so "tail" is never written.
  writeFile(dir / "a", std::string("\x7f"
                                   "ELF\0\0LZ-FILE-VERSION:\0LZ-FILE-VERSION:1.2.3\0tail",
                                   45));
  writeFile(dir / "b", "no marker here");
  EXPECT_EQ(readFileVersion(dir / "a"), "1.2.3");
  EXPECT_EQ(readFileVersion(dir / "b"), "");
  // A missing file reads as an empty version, the same as a file without a marker.
  EXPECT_EQ(readFileVersion(dir / "missing"), "");
}

}  // namespace
}  // namespace lz
