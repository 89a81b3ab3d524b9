/*
 * Runs the updater end to end against a local server that serves a version page and a program
 * file, with a recording host that answers its questions. The fixture puts an old program and four
 * tool folders in a fresh base folder, and writes the stored name, page URL, version and digest
 * into settings. The tests check four paths: the normal replace-and-start path, a refused digest,
 * each way of giving up, and a program file that cannot be replaced. They also check that a retry
 * first refreshes the stored values from the feed, and which running tool processes
 * endReplacedTools ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>

#include "../net/LocalServer.h"
#include "../net/MemorySettingsStore.h"
#include "../net/VersionFeedPage.h"
#include "net/FileDigest.h"
#include "platform/Ui.h"
#include "platform/fake/FakeProcesses.h"
#include "settings/AtomicFile.h"
#include "updater/UpdateWorker.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

// Stands in for the window. ask takes scripted answers front first and returns kAnswerCancel once
// the queue is empty, so a test that scripts no answers cancels every question. tell records into
// the same list but takes no answer.
class RecordingHost : public UpdaterHost {
 public:
  std::deque<int> answers;
  std::vector<std::string> questions;
  std::vector<std::string> ratios;
  bool captionsShown = false;

  // captionsShown latches: once any call passes true, later calls passing false leave it true.
  // ratios keeps every value, so back() is the last one shown.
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
  void tell(const std::string& text, const std::string& title) override { questions.push_back(title + " " + text); }
};

const std::string kDigestNotice = "提示 程序升级失败（下载的文件与发布的校验值不符，已删除），将启动原程序。";
const std::string kReplaceQuestion = "提示 程序升级失败（无法替换原程序文件），是否再试一次？";
const std::string kNetworkQuestion = "提示 程序升级失败（无法下载新版本，网络连接失败或中断），是否再试一次？";

// The served folder and the server are shared by the whole suite. The base folder, settings, fake
// processes and host are new for each test.
class UpdaterTest : public ::testing::Test {
 protected:
  // The program file is written before the server starts serving the folder. SetUp later compares
  // downloads and digests against it.
  static void SetUpTestSuite() {
    s_served = new test::TempDir;
    test::writeFile(s_served->path() / "new-program", "#!/bin/sh\necho new version\n");
    s_server = new test::LocalServer(s_served->path());
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_served;
  }
  // The settings point at program.html over plain HTTP, while the link inside it is HTTPS and is
  // checked against the server's test CA (setup.caFile). Without the openssl tool there is no CA,
  // so the test is skipped.
  void SetUp() override {
    ASSERT_TRUE(s_server->ready());
    if (!s_server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
    const std::string file = s_server->https("/files/new-program");
    std::string escaped;
    for (char c : file) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    test::writeFile(s_served->path() / "program.html", "<a data-url=\"" + escaped + "\">");

    test::writeFile(base / "lanzhou-toolbox", "old program");
    // "other" is not one of the three tool folders. The success test expects only the other three
    // to be removed.
    for (const char* folder : {"doziz", "dedud", "resizer", "other"})
      test::writeFile(base / "file" / folder / "x", "tool");
    settings.write("banbenxinxi", "name", "lanzhou-toolbox");
    settings.write("banbenxinxi", "url", s_server->http("/files/program.html"));
    settings.write("banbenxinxi", "num", "1.0.1.8");
    // The digest is taken from the served file itself, so the default run passes the check. Tests
    // that want a refusal overwrite this value.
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

// After Ok on the single start question, the program is the served file and is executable. Neither
// the download name "aa" nor the three tool folders remain.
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

// A download that is not the published program is deleted and not offered again: the user
// is told why and gets the old program back, which quit for the update.
TEST_F(UpdaterTest, AWrongOrMissingDigestIsRefusedWithoutARetryAndTheOldProgramStartsAgain) {
  // Two digests are tried: 64 'a' characters, which cannot match the served file, and an empty
  // one. Both are refused the same way. The fixture is shared across passes, so each pass clears
  // what the host and the processes recorded.
  for (const std::string& digest : {std::string(64, 'a'), std::string()}) {
    settings.write(kDigestSection, kProgramDigestName, digest);
    host.questions.clear();
    host.answers = {kAnswerOk};
    processes.started.clear();
    run();
    EXPECT_EQ(test::readFile(base / "lanzhou-toolbox"), "old program");
    EXPECT_FALSE(fs::exists(base / "aa"));
    EXPECT_TRUE(toolFoldersPresent());
    EXPECT_EQ(host.questions, std::vector<std::string>{kDigestNotice});
    // An Ok is queued but not used, because the digest message is a tell, not an ask.
    EXPECT_EQ(host.answers.size(), 1u) << "the notice is no question";
    EXPECT_EQ(processes.started, std::vector<std::vector<std::string>>{{(base / "lanzhou-toolbox").string()}});
  }
}

// Every other way of giving up says why and starts the old program again: Cancel on the retry
// question after a cut download (which leaves no file behind) or a failed page, and a closed
// window during the download.
TEST_F(UpdaterTest, GivingUpSaysWhyAndStartsTheOldProgramAgain) {
  // Holds one way of giving up. The host has no scripted answers in this test, so every retry
  // question is answered with Cancel.
  struct Case {
    std::string url;
    std::string question;  // empty: no question (the window was closed)
    bool closeWindow = false;
  };
  // The link carries a drop query to the local server, and the test treats this as a download that
  // is cut off.
  test::writeFile(s_served->path() / "cut.html",
                  "<a data-url=\"" + s_server->https("/files/new-program?drop=5") + "\">");
  // The three cases are a cut download, a page on a port with nothing listening, and a cancel flag
  // that is already true when run starts. The first two ask the retry question; the last asks
  // nothing.
  const Case cases[] = {
      {s_server->http("/files/cut.html"), kNetworkQuestion},
      {"http://127.0.0.1:" + std::to_string(test::closedPort()) + "/page", kNetworkQuestion},
      {s_server->http("/files/program.html"), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    settings.write("banbenxinxi", "url", c.url);
    host.questions.clear();
    processes.started.clear();
    // The flag lives in the loop body. setup.cancel is cleared after the loop so setup keeps no
    // pointer to it.
    std::atomic<bool> closed{c.closeWindow};
    setup.cancel = &closed;
    run();
    EXPECT_EQ(host.questions, c.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.question});
    EXPECT_EQ(test::readFile(base / "lanzhou-toolbox"), "old program");
    EXPECT_EQ(processes.started, std::vector<std::vector<std::string>>{{(base / "lanzhou-toolbox").string()}});
    for (const auto& entry : fs::directory_iterator(base.path()))
      EXPECT_FALSE(isLeftoverTemporary(entry.path().filename().string())) << entry.path();
    EXPECT_FALSE(fs::exists(base / "aa"));
  }
  setup.cancel = nullptr;
}

// Three names are tried: "busy" is a non-empty folder, "../escape" points outside the base folder,
// and the empty name names nothing. Each one ends at the replace question, answered with Cancel.
// The download stays at "aa", the tools stay, and nothing appears beside the base folder.
TEST_F(UpdaterTest, AProgramThatCannotBeReplacedIsNoSuccessAndTheDownloadStays) {
  for (const std::string& name : {std::string("busy"), std::string("../escape"), std::string()}) {
    settings.write("banbenxinxi", "name", name);
    // Written again on each pass so that "busy" is still a non-empty folder when the name is
    // "busy".
    test::writeFile(base / "busy" / "keeps-the-folder", "");
    host.questions.clear();
    run();
    EXPECT_EQ(host.questions, std::vector<std::string>{kReplaceQuestion}) << name;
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
  // An empty stored digest is refused, as the digest test shows, so success here proves the retry
  // used the feed's digest.
  settings.write(kDigestSection, kProgramDigestName, "");
  host.answers = {kAnswerOk, kAnswerCancel};
  run();

  EXPECT_EQ(host.questions,
            (std::vector<std::string>{kNetworkQuestion, "提示 程序已经更新完毕,版本号【1.0.2.0】，是否启动程序？"}));
  EXPECT_EQ(settings.read("banbenxinxi", "name"), kShippedProgramName);
  EXPECT_EQ(test::readFile(base / kShippedProgramName), test::readFile(s_served->path() / "new-program"));
  EXPECT_TRUE(processes.started.empty());
}

// Process 2 is ended because its executable lies in this copy's doziz folder. Process 1 is the
// same tool in another copy, 4 is no tool, 5 leaves the folder through "..", and 7 has no known
// path; none of these is ended. Process 3 is ended by its path although its name lacks ".exe". The
// expected order follows doziz, dedud, resizer, not process number.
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
