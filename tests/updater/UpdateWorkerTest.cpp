#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "../net/LocalServer.h"
#include "../net/MemorySettingsStore.h"
#include "../net/VersionFeedPage.h"
#include "net/FileDigest.h"
#include "platform/Ui.h"
#include "platform/fake/FakeProcesses.h"
#include "updater/UpdateWorker.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

class RecordingHost : public UpdaterHost {
 public:
  std::deque<int> answers;
  std::vector<std::string> questions;
  std::vector<std::string> ratios;
  bool captionsShown = false;

  void showProgress(bool captionsVisible, const std::string& ratio, const std::string&) override {
    captionsShown = captionsShown || captionsVisible;
    ratios.push_back(ratio);
  }
  int ask(const std::string& text, const std::string& title) override {
    questions.push_back(title + " " + text);
    if (answers.empty()) return kAnswerCancel;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

const std::string kFailedQuestion = "提示 程序升级失败，是否再试一次？";

class UpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_served = new test::TempDir;
    test::writeFile(s_served->path() / "new-program", "#!/bin/sh\necho new version\n");
    s_server = new test::LocalServer(s_served->path());
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_served;
  }
  void SetUp() override {
    ASSERT_TRUE(s_server->ready());
    if (!s_server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
    const std::string file = s_server->https("/files/new-program");
    std::string escaped;
    for (char c : file) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    test::writeFile(s_served->path() / "program.html", "<a data-url=\"" + escaped + "\">");

    test::writeFile(base / "lanzhou-toolbox", "old program");
    for (const char* folder : {"doziz", "dedud", "resizer", "other"})
      test::writeFile(base / "file" / folder / "x", "tool");
    settings.write("banbenxinxi", "name", "lanzhou-toolbox");
    settings.write("banbenxinxi", "url", s_server->http("/files/program.html"));
    settings.write("banbenxinxi", "num", "1.0.1.8");
    settings.write(kDigestSection, kProgramDigestName, sha256HexOfFile(s_served->path() / "new-program"));
    setup.baseDir = base.path();
    setup.caFile = s_server->caFile();
  }
  void run() { runUpdater(setup, settings, processes, host); }
  bool toolFoldersPresent() {
    return fs::exists(base / "file/doziz") && fs::exists(base / "file/dedud") && fs::exists(base / "file/resizer");
  }

  test::TempDir base;
  test::MemorySettingsStore settings;
  UpdaterSetup setup;
  FakeProcesses processes;
  RecordingHost host;
  static test::TempDir* s_served;
  static test::LocalServer* s_server;
};
test::TempDir* UpdaterTest::s_served = nullptr;
test::LocalServer* UpdaterTest::s_server = nullptr;

TEST_F(UpdaterTest, ReplacesTheProgramAfterCheckingItAndOffersToStartIt) {
  host.answers = {kAnswerOk};
  run();
  EXPECT_EQ(test::readFile(base / "lanzhou-toolbox"), test::readFile(s_served->path() / "new-program"));
  EXPECT_NE(fs::status(base / "lanzhou-toolbox").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists(base / "aa"));
  EXPECT_FALSE(fs::exists(base / "file/doziz") || fs::exists(base / "file/dedud") || fs::exists(base / "file/resizer"));
  EXPECT_TRUE(fs::exists(base / "file/other/x"));
  EXPECT_EQ(host.questions, std::vector<std::string>{"提示 程序已经更新完毕,版本号【1.0.1.8】，是否启动程序？"});
  EXPECT_EQ(processes.started, std::vector<std::vector<std::string>>{{(base / "lanzhou-toolbox").string()}});
  EXPECT_TRUE(host.captionsShown);
  EXPECT_EQ(host.ratios.back(), "100%");
}

// Cancel on the retry question gives the user the old program back: it quit for the update.
TEST_F(UpdaterTest, AWrongOrMissingDigestIsRefusedAndCancelStartsTheOldProgramAgain) {
  for (const std::string& digest : {std::string(64, 'a'), std::string()}) {
    settings.write(kDigestSection, kProgramDigestName, digest);
    host.questions.clear();
    processes.started.clear();
    run();
    EXPECT_EQ(test::readFile(base / "lanzhou-toolbox"), "old program");
    EXPECT_FALSE(fs::exists(base / "aa"));
    EXPECT_TRUE(toolFoldersPresent());
    EXPECT_EQ(host.questions, std::vector<std::string>{kFailedQuestion});
    EXPECT_EQ(processes.started, std::vector<std::vector<std::string>>{{(base / "lanzhou-toolbox").string()}});
  }
}

TEST_F(UpdaterTest, AProgramThatCannotBeReplacedIsNoSuccessAndTheDownloadStays) {
  for (const std::string& name : {std::string("busy"), std::string("../escape"), std::string()}) {
    settings.write("banbenxinxi", "name", name);
    test::writeFile(base / "busy" / "keeps-the-folder", "");
    host.questions.clear();
    run();
    EXPECT_EQ(host.questions, std::vector<std::string>{kFailedQuestion}) << name;
    EXPECT_EQ(test::readFile(base / "aa"), test::readFile(s_served->path() / "new-program")) << name;
    EXPECT_TRUE(toolFoldersPresent());
    EXPECT_FALSE(fs::exists(base.path().parent_path() / "escape"));
  }
}

TEST_F(UpdaterTest, ARetryFirstRefreshesTheValuesFromTheFeed) {
  const std::string target = "http%3A//127.0.0.1%3A" + std::to_string(s_server->httpPort) + "/files/program.html";
  const std::string digest = sha256HexOfFile(s_served->path() / "new-program");
  test::writeFile(s_served->path() / "feed.html", test::feedPage("1.0.2.0", target, "program=" + digest));
  setup.feedUrl = s_server->http("/files/feed.html");
  settings.write("banbenxinxi", "url", s_server->http("/files/gone.html"));
  settings.write("banbenxinxi", "name", "renamed-copy");
  settings.write(kDigestSection, kProgramDigestName, "");
  host.answers = {kAnswerOk, kAnswerCancel};
  run();

  EXPECT_EQ(host.questions,
            (std::vector<std::string>{kFailedQuestion, "提示 程序已经更新完毕,版本号【1.0.2.0】，是否启动程序？"}));
  EXPECT_EQ(settings.read("banbenxinxi", "name"), kShippedProgramName);
  EXPECT_EQ(test::readFile(base / kShippedProgramName), test::readFile(s_served->path() / "new-program"));
  EXPECT_TRUE(processes.started.empty());
}

TEST(EndReplacedTools, EndsOneProcessOfEachToolOfThisCopyOnly) {
  FakeProcesses processes;
  processes.running = {{1, "doziz.exe"}, {2, "doziz.exe"}, {3, "resizer"},    {4, "bash"},
                       {5, "dedud.exe"}, {6, "dedud.exe"}, {7, "resizer.exe"}};
  const std::map<int, fs::path> executables = {
      {1, "/home/u/other-copy/file/doziz/doziz.exe"},  // the same tool of another copy
      {2, "/opt/lz/file/doziz/doziz.exe"},
      {3, "/opt/lz/file/resizer/resizer"},
      {4, "/usr/bin/bash"},
      {5, "/opt/lz/file/../../elsewhere/dedud.exe"},
      {6, "/opt/lz/file/dedud/dedud.exe"},
      // 7: gone, or not ours to look at
  };
  endReplacedTools(processes, "/opt/lz/file", [&](int pid) {
    auto found = executables.find(pid);
    return found == executables.end() ? fs::path() : found->second;
  });
  EXPECT_EQ(processes.terminated, (std::vector<int>{2, 6, 3}));
}

}  // namespace
}  // namespace lz
