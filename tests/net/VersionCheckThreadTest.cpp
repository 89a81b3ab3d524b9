#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "LocalServer.h"
#include "MemorySettingsStore.h"
#include "VersionFeedPage.h"
#include "net/VersionCheckThread.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeUi.h"

namespace lz {
namespace {

class VersionCheckThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeFile(served / "feed.html", test::feedPage("1.0.1.8"));
    window.setWindowTitle("岚舟文件工具箱");
    setup.runDir = "/opt/lanzhou";
    setup.executableName = "lanzhou-toolbox";
    // The tests wait on `calls` reaching two entries to know the quit path has finished, and
    // compare its order.
    hooks.cleanUpForQuit = [this] { calls.push_back("clean-up"); };
    hooks.endProgram = [this] { calls.push_back("end"); };
  }

  test::TempDir served;
  QWidget window;
  VersionCheckSetup setup;
  VersionCheckHooks hooks;
  test::MemorySettingsStore settings;
  FakeProcesses processes;
  FakeUi ui;
  std::vector<std::string> calls;
};

TEST_F(VersionCheckThreadTest, CaptionAndQuestionReachTheWindowAndOkQuitsIntoTheUpdater) {
  test::LocalServer server(served.path());
  ASSERT_TRUE(server.ready());
  setup.feedUrl = server.http("/files/feed.html");
  window.show();
  VersionCheckThread check(window, setup, settings, processes, ui, hooks);

  // qWaitFor runs the event loop, so the question the worker queues can reach the fake UI and its
  // answer can lead to both hooks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 2; }, 20'000));
  EXPECT_EQ(calls, (std::vector<std::string>{"clean-up", "end"}));
  EXPECT_EQ(window.windowTitle(), "岚舟文件工具箱(1.0.1.7)");
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.isVisible());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].title, "提示");
  EXPECT_EQ(processes.started.size(), 1u);
}

TEST_F(VersionCheckThreadTest, WithoutNetworkTheCaptionStillShowsTheVersion) {
  // Nothing listens on this port, so the fetch fails without waiting on a remote host.
  setup.feedUrl = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/feed";
  VersionCheckThread check(window, setup, settings, processes, ui, hooks);
  ASSERT_TRUE(QTest::qWaitFor([&] { return check.finished(); }, 20'000));
  // A short turn of the event loop lets anything the worker posted before finishing reach the
  // window.
  QTest::qWait(10);
  EXPECT_EQ(window.windowTitle(), "岚舟文件工具箱(1.0.1.7)");
  EXPECT_TRUE(ui.shown.empty());
  // Even without a feed, the executable name is recorded under banbenxinxi/name.
  EXPECT_EQ(settings.read("banbenxinxi", "name"), "lanzhou-toolbox");
}

TEST_F(VersionCheckThreadTest, GoingAwayWhileTheQuestionWaitsDoesNotHang) {
  test::LocalServer server(served.path());
  ASSERT_TRUE(server.ready());
  setup.feedUrl = server.http("/files/feed.html");
  auto check = std::make_unique<VersionCheckThread>(window, setup, settings, processes, ui, hooks);
  // The worker stores the feed values just before it asks; the question is then waiting in the
  // event queue, which this test does not run.
  for (int i = 0; i < 2000 && settings.read("jiaoyan", "Zeldor2").empty(); ++i) QTest::qSleep(10);
  // Gives the worker time to post the question after storing the feed values.
  QTest::qSleep(50);
  // The check is destroyed while its question is still in the event queue.
  check.reset();
  QTest::qWait(20);  // the question still queued must not run for the departed check
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace lz
