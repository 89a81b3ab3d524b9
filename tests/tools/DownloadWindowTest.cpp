/*
 * Drives a real DownloadWindow against archives that the fixture publishes on a local server, then
 * checks the labels, visibility and result the window shows and what ends up in the run folder.
 * Each test builds a window from a tool name and a list of published group paths, shows it, and
 * polls result() with QTest::qWaitFor until the job reports Done, Failed or NothingToDownload. The
 * FakeUi member records message boxes, so a test can check that a finished download shows none and
 * that an empty list shows exactly one.
 */
#include <QLabel>
#include <QTest>

#include "DownloadFixture.h"
#include "platform/fake/FakeUi.h"
#include "tools/DownloadWindow.h"

namespace lz {
namespace {

class DownloadWindowTest : public test::DownloadFixture {
 protected:
  // Points the job at the fixture's temporary run folder and at the local server's CA file, so the
  // download can verify the test server.
  DownloadJobSetup setup() {
    DownloadJobSetup s;
    s.runDir = runDir.path();
    s.caFile = s_server->caFile();
    return s;
  }
  // Finds a label by its object name, so these tests rely on the window keeping exactly these
  // names.
  QString text(const DownloadWindow& window, const char* name) { return window.findChild<QLabel*>(name)->text(); }
  FakeUi ui;
};

TEST_F(DownloadWindowTest, TwoGroupsEndToEndThenTheWindowClosesItself) {
  const std::string first = publish("Kavrin1.zip", {{"Kavrin.exe", "music tool"}});
  const std::string second = publish("Kavrin2.zip", {{"skins/a.png", std::string(25'000, 'p')}});
  DownloadWindow window({"Kavrin", {first, second}}, setup(), settings, ui);
  EXPECT_EQ(window.windowTitle(), "下载程序");
  EXPECT_EQ(window.size(), QSize(411, 225));
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(text(window, "DownloadHeadline"), "请稍等，初次运行需要下载数据");

  window.show();
  // qWaitFor keeps the event loop turning while it polls, so the job's updates reach the window;
  // 20 s leaves room for two downloads and unpacks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.result() == DownloadJobResult::Done; }, 20'000));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(text(window, "DownloadRatioCaption"), "第2组完成：");
  EXPECT_EQ(text(window, "DownloadTimeCaption"), "第2组下载：");
  EXPECT_EQ(text(window, "DownloadRatioLabel"), "100%");
  // Only the unit suffix is checked, because the elapsed time differs from run to run.
  EXPECT_TRUE(text(window, "DownloadTimeLabel").endsWith("S"));
  // Both groups unpack into the same file/Kavrin folder, with the second merged into what the
  // first left.
  EXPECT_EQ(test::readFile(runDir / "file/Kavrin/skins/a.png"), std::string(25'000, 'p'));
  EXPECT_TRUE(std::filesystem::exists(runDir / "file/Kavrin/Kavrin.exe"));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(DownloadWindowTest, AFailedGroupKeepsTheWindowOpenWithTheFailure) {
  const std::string first = publish("Kavrin1.zip", {{"Kavrin.exe", "music tool"}});
  // Stores 64 'f' characters as the digest for this group, which the published archive does not
  // match, so the check after the download fails.
  settings.write(kDigestSection, "Kavrin1", std::string(64, 'f'));
  DownloadWindow window({"Kavrin", {first}}, setup(), settings, ui);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.result() == DownloadJobResult::Failed; }, 20'000));
  // A short extra wait lets anything the window schedules after the result run, so isVisible shows
  // the settled state.
  QTest::qWait(20);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(text(window, "DownloadHeadline"), "下载的数据与公布的校验码不符，已删除");
  // After a digest mismatch, no unpacked tool folder is left behind.
  EXPECT_FALSE(std::filesystem::exists(runDir / "file/Kavrin"));
}

// The second group has no published digest: it is not fetched, the window says why, and its
// progress is what it received (nothing), not the first group's 100 %.
TEST_F(DownloadWindowTest, AGroupWithoutADigestIsNotFetchedAndShowsItsOwnProgress) {
  const std::string first = publish("Kavrin1.zip", {{"Kavrin.exe", "music tool"}});
  const std::string second = publish("Kavrin2.zip", {{"skins/a.png", "p"}}, false);
  DownloadWindow window({"Kavrin", {first, second}}, setup(), settings, ui);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.result() == DownloadJobResult::Failed; }, 20'000));
  QTest::qWait(20);
  EXPECT_EQ(text(window, "DownloadHeadline"), "更新源没有公布第2组数据的校验码，未下载");
  EXPECT_EQ(text(window, "DownloadRatioCaption"), "第2组完成：");
  // The skipped group's progress is a received size, 0KB, not a percentage.
  EXPECT_EQ(text(window, "DownloadRatioLabel"), "0KB");
  EXPECT_FALSE(std::filesystem::exists(runDir / "file/Kavrin2.zip"));
  EXPECT_TRUE(std::filesystem::exists(runDir / "file/Kavrin/Kavrin.exe"));
}

// With no groups, nothing is fetched, so the wait below for the window to hide itself is shorter.
TEST_F(DownloadWindowTest, AnEmptyRequestListIsToldAndCloses) {
  DownloadWindow window({"Zeldor", {}}, setup(), settings, ui);
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5'000));
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"没有可下载的数据！"});
  EXPECT_EQ(window.result(), DownloadJobResult::NothingToDownload);
}

}  // namespace
}  // namespace lz
