/*
 * Tests the startup version check and the update button check. RecordingHost logs each host
 * callback in order as a string and returns a settable answer. The fixture serves feed pages from
 * one server shared by the suite. It calls versionCheck with a MemorySettingsStore, FakeProcesses
 * and the host, then checks the callbacks, settings writes and process starts that result.
 * updateButtonCheck works only from stored settings and a FakeUi.
 */
#include <gtest/gtest.h>

#include "LocalServer.h"
#include "MemorySettingsStore.h"
#include "VersionFeedPage.h"
#include "net/VersionCheck.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeUi.h"

namespace lz {
namespace {

class RecordingHost : public VersionCheckHost {
 public:
  std::vector<std::string> calls;
  std::string question;
  // The default answer is OK, so the update path runs to the end unless a test sets cancel.
  int answer = kAnswerOk;

  void showCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
  int askToUpdate(const std::string& text, const std::string& title) override {
    calls.push_back("ask " + title);
    question = text;
    return answer;
  }
  void cleanUpForQuit() override { calls.push_back("clean-up"); }
  void endProgram() override { calls.push_back("end"); }
};

class VersionCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = new test::TempDir;
    // Pages with versions newer than, equal to and older than the running 1.0.1.7. nofields has
    // version text but no feed fields. nodigest has a program page and only a Kavrin1 digest.
    test::writeFile(s_root->path() / "newer.html", test::feedPage("1.0.1.8"));
    test::writeFile(s_root->path() / "same.html", test::feedPage("1.0.1.7"));
    test::writeFile(s_root->path() / "older.html", test::feedPage("1.0.1.6"));
    test::writeFile(s_root->path() / "nofields.html", "箱【1.0.1.9】号");
    test::writeFile(s_root->path() / "nodigest.html",
                    test::feedPage("1.0.1.8", "https%3A//pan.example.com/s%3Fid%3Dprog123",
                                   std::string("Kavrin1=") + test::kDigestB));
    s_server = new test::LocalServer(s_root->path());
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_root;
  }
  void SetUp() override {
    ASSERT_TRUE(s_server->ready());
    setup.runDir = "/opt/lanzhou";
    setup.executableName = "lanzhou-toolbox";
    setup.runningVersion = "1.0.1.7";
  }
  void check(const std::string& page) {
    setup.feedUrl = s_server->http("/files/" + page);
    versionCheck(setup, settings, processes, host);
  }

  VersionCheckSetup setup;
  test::MemorySettingsStore settings;
  FakeProcesses processes;
  RecordingHost host;
  static test::TempDir* s_root;
  static test::LocalServer* s_server;
};
test::TempDir* VersionCheckTest::s_root = nullptr;
test::LocalServer* VersionCheckTest::s_server = nullptr;

TEST_F(VersionCheckTest, WithoutTheFeedOnlyCaptionAndNameAreSet) {
  // With the feed unreachable, only the caption is shown and only the program name is written.
  setup.feedUrl = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/feed";
  versionCheck(setup, settings, processes, host);
  EXPECT_EQ(host.calls, std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)"});
  EXPECT_EQ(settings.writes(),
            (std::vector<test::MemorySettingsStore::Write>{{"banbenxinxi", "name", "lanzhou-toolbox"}}));

  host.calls.clear();
  check("nofields.html");
  EXPECT_EQ(host.calls, std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)"});
  // The store is shared by both calls, so the second check adds only its own name write, for two
  // in total.
  EXPECT_EQ(settings.writes().size(), 2u);
}

TEST_F(VersionCheckTest, ANewerVersionIsOfferedAndOkQuitsIntoTheUpdater) {
  check("newer.html");
  EXPECT_EQ(settings.read("banbenxinxi", "num"), "1.0.1.8");
  EXPECT_EQ(settings.read("jiaoyan", "program"), test::kDigestA);
  EXPECT_EQ(host.question,
            "发现【lanzhou-toolbox】有新版本:1.0.1.8\r\n\\u4fee\\u590d\\u4e86\\u95ee\\u9898\r\n,是否更新？");
  // On OK the host is asked, cleaned up and then ended, in that order.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)", "ask 提示", "clean-up", "end"}));
  ASSERT_EQ(processes.started.size(), 1u);
  // The updater path is runDir plus "file/" plus a fixed name, started with no arguments.
  EXPECT_EQ(processes.started[0], std::vector<std::string>{"/opt/lanzhou/file/更新.exe"});
}

TEST_F(VersionCheckTest, CancelOrAnUpdaterThatCannotStartKeepsTheProgramRunning) {
  host.answer = kAnswerCancel;
  check("newer.html");
  EXPECT_EQ(host.calls.back(), "ask 提示");
  EXPECT_TRUE(processes.started.empty());

  host.calls.clear();
  host.answer = kAnswerOk;
  // When the updater cannot start, clean-up still runs but end is never called.
  processes.startSucceeds = false;
  check("newer.html");
  EXPECT_EQ(host.calls.back(), "clean-up");
}

// Without a program digest the updater would refuse the download after the program quit.
TEST_F(VersionCheckTest, ANewerVersionWithoutAProgramDigestIsNotOffered) {
  check("nodigest.html");
  // The newer version is stored even though the missing digest stops the offer.
  EXPECT_EQ(settings.read("banbenxinxi", "num"), "1.0.1.8");
  EXPECT_EQ(settings.read("jiaoyan", "program"), "");
  EXPECT_EQ(host.calls, std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)"});
  EXPECT_TRUE(processes.started.empty());
}

// The address built in, replaced by [gengxin] feed= of config.ini when that is https or a
// feed on 127.0.0.1; without either the check stops quietly after the caption.
TEST_F(VersionCheckTest, TheFeedAddressComesFromTheBuildOrAnAcceptedConfigOverride) {
  struct Case {
    const char* what;
    std::string builtIn;
    std::string configured;
    bool fetched;
  };
  const std::string local = s_server->http("/files/newer.html");
  const std::string elsewhere = "http://localhost:" + std::to_string(s_server->httpPort) + "/files/newer.html";
  const Case cases[] = {
      {"no address at all", "", "", false},
      {"the built-in address", local, "", true},
      {"the override on 127.0.0.1", "", local, true},
      {"the override goes first", "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/x", local, true},
      {"plain http elsewhere is passed over", "", elsewhere, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh store per case, so only the override is present beforehand.
    test::MemorySettingsStore fresh;
    if (!c.configured.empty()) fresh.write("gengxin", "feed", c.configured);
    host.calls.clear();
    setup.feedUrl = c.builtIn;
    versionCheck(setup, fresh, processes, host);
    EXPECT_EQ(fresh.read("banbenxinxi", "name"), "lanzhou-toolbox");
    EXPECT_EQ(fresh.read("banbenxinxi", "num"), c.fetched ? "1.0.1.8" : "");
    EXPECT_EQ(host.calls.size(), c.fetched ? 4u : 1u);
  }
}

TEST_F(VersionCheckTest, SameOrOlderVersionsAreNotOffered) {
  for (const char* page : {"same.html", "older.html"}) {
    host.calls.clear();
    check(page);
    EXPECT_EQ(host.calls.size(), 1u) << page;
    // The settings store persists across both pages; the Zeldor version is stored even when no
    // update is offered.
    EXPECT_EQ(settings.read("chengxu", "Zeldor版本"), "4.5.6");
  }
}

TEST(UpdateButtonCheck, AsksOnlyWhenTheStoredVersionIsNewer) {
  struct Case {
    const char* stored;
    const char* shown;
    const char* feed = "https://updates.example.org/lanzhou.html";
  };
  // A newer stored version is offered only with a feed address and a stored program digest. Equal,
  // older, empty or unparseable versions report up to date.
  const Case cases[] = {
      // A build without a feed address has never fetched anything, whatever is stored.
      {"1.0.1.8", kNoFeedMessage, ""},
      {"", kNoFeedMessage, ""},
      {"", kUpToDateMessage},
      {"1.0.1.7", kUpToDateMessage},
      {"1.0.1.6", kUpToDateMessage},
      {"not a version", kUpToDateMessage},
      {"1.0.1.8", "发现【lanzhou-toolbox】有新版本1.0.1.8,是否更新？"},
      {"1.0.1.9", kNoProgramDigestMessage},  // no digest stored for it
  };
  for (const auto& c : cases) {
    VersionCheckSetup setup;
    setup.runDir = "/opt/lanzhou";
    setup.executableName = "lanzhou-toolbox";
    setup.runningVersion = "1.0.1.7";
    setup.feedUrl = c.feed;
    test::MemorySettingsStore settings;
    settings.write("banbenxinxi", "num", c.stored);
    // A program digest is stored in every case except 1.0.1.9.
    if (std::string(c.stored) != "1.0.1.9") settings.write("jiaoyan", "program", test::kDigestA);
    FakeUi ui;
    FakeProcesses processes;
    int ended = 0;
    // The callback counts how often the program is asked to end.
    updateButtonCheck(setup, settings, ui, processes, [&] { ++ended; });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, c.shown);
    // Only the update question counts as asking; then one process is started and end is called
    // once. Every message except up to date carries the same title.
    const bool asked = ui.shown[0].text != kUpToDateMessage && ui.shown[0].text != kNoProgramDigestMessage &&
                       ui.shown[0].text != kNoFeedMessage;
    EXPECT_EQ(ui.shown[0].title, ui.shown[0].text != kUpToDateMessage ? "提示" : "信息：");
    EXPECT_EQ(processes.started.size(), asked ? 1u : 0u);
    EXPECT_EQ(ended, asked ? 1 : 0);
  }
}

}  // namespace
}  // namespace lz
