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
    test::writeFile(s_root->path() / "newer.html", test::feedPage("1.0.1.8"));
    test::writeFile(s_root->path() / "same.html", test::feedPage("1.0.1.7"));
    test::writeFile(s_root->path() / "older.html", test::feedPage("1.0.1.6"));
    test::writeFile(s_root->path() / "nofields.html", "箱【1.0.1.9】号");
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
    VersionCheck(setup, settings, processes, host);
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
  setup.feedUrl = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/feed";
  VersionCheck(setup, settings, processes, host);
  EXPECT_EQ(host.calls, std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)"});
  EXPECT_EQ(settings.writes(),
            (std::vector<test::MemorySettingsStore::Write>{{"banbenxinxi", "name", "lanzhou-toolbox"}}));

  host.calls.clear();
  check("nofields.html");
  EXPECT_EQ(host.calls, std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)"});
  EXPECT_EQ(settings.writes().size(), 2u);
}

TEST_F(VersionCheckTest, ANewerVersionIsOfferedAndOkQuitsIntoTheUpdater) {
  check("newer.html");
  EXPECT_EQ(settings.read("banbenxinxi", "num"), "1.0.1.8");
  EXPECT_EQ(settings.read("jiaoyan", "program"), test::kDigestA);
  EXPECT_EQ(host.question,
            "发现【lanzhou-toolbox】有新版本:1.0.1.8\r\n\\u4fee\\u590d\\u4e86\\u95ee\\u9898\r\n,是否更新？");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"caption 岚舟文件工具箱(1.0.1.7)", "ask 提示", "clean-up", "end"}));
  ASSERT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(processes.started[0], std::vector<std::string>{"/opt/lanzhou/file/更新.exe"});
}

TEST_F(VersionCheckTest, CancelOrAnUpdaterThatCannotStartKeepsTheProgramRunning) {
  host.answer = kAnswerCancel;
  check("newer.html");
  EXPECT_EQ(host.calls.back(), "ask 提示");
  EXPECT_TRUE(processes.started.empty());

  host.calls.clear();
  host.answer = kAnswerOk;
  processes.startSucceeds = false;
  check("newer.html");
  EXPECT_EQ(host.calls.back(), "clean-up");
}

TEST_F(VersionCheckTest, SameOrOlderVersionsAreNotOffered) {
  for (const char* page : {"same.html", "older.html"}) {
    host.calls.clear();
    check(page);
    EXPECT_EQ(host.calls.size(), 1u) << page;
    EXPECT_EQ(settings.read("chengxu", "Zeldor版本"), "4.5.6");
  }
}

TEST(UpdateButtonCheck, AsksOnlyWhenTheStoredVersionIsNewer) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"", kUpToDateMessage},
      {"1.0.1.7", kUpToDateMessage},
      {"1.0.1.6", kUpToDateMessage},
      {"not a version", kUpToDateMessage},
      {"1.0.1.8", "发现【lanzhou-toolbox】有新版本1.0.1.8,是否更新？"},
  };
  for (const auto& c : cases) {
    VersionCheckSetup setup;
    setup.runDir = "/opt/lanzhou";
    setup.executableName = "lanzhou-toolbox";
    setup.runningVersion = "1.0.1.7";
    test::MemorySettingsStore settings;
    settings.write("banbenxinxi", "num", c.stored);
    FakeUi ui;
    FakeProcesses processes;
    int ended = 0;
    UpdateButtonCheck(setup, settings, ui, processes, [&] { ++ended; });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, c.shown);
    const bool asked = ui.shown[0].text != kUpToDateMessage;
    EXPECT_EQ(ui.shown[0].title, asked ? "提示" : "信息：");
    EXPECT_EQ(processes.started.size(), asked ? 1u : 0u);
    EXPECT_EQ(ended, asked ? 1 : 0);
  }
}

}  // namespace
}  // namespace lz
