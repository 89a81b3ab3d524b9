// The updater, started as the program starts it after the user agreed to an update, ending
// without installing: the window closed during a download that hangs, and a download that is
// not the published program. Either way the old program is started again and no part of the
// download stays behind.
#include <fstream>

#include "../net/LocalServer.h"
#include "e2e/DesktopSession.h"
#include "e2e/PanelSteps.h"
#include "settings/AtomicFile.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

using namespace lz::testing;

class UpdaterEndsE2E : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    server = std::make_unique<test::LocalServer>(session.createFolder("public"));
    ASSERT_TRUE(server->ready());
    if (!server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
    test::writeFile(session.root() / "public" / "new-program", std::string(200'000, 'n'));
    // The old program: a stand-in that leaves a mark when it is started.
    const fs::path old = session.createFile("run/old-program", "#!/bin/sh\necho started >> \"$0-started\"\n");
    fs::permissions(old, fs::perms::owner_all);
    session.createFolder("run/file");
    fs::copy_file(LZ_UPDATER_PATH, session.runDir() / "file" / "更新.exe");
  }
  void TearDown() override {
    if (updater.pid > 0) killProgram(updater);
    SessionTest::TearDown();
  }

  // config.ini as the version check leaves it: the program's name, its download page (which
  // links to `file`) and the published digest.
  void publish(const std::string& file, const std::string& digest) {
    std::string escaped;
    for (char c : server->https("/files/" + file)) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    test::writeFile(session.root() / "public" / "page.html", "<a data-url=\"" + escaped + "\">");
    session.writeConfig("[banbenxinxi]\r\nname=old-program\r\nurl=" + server->http("/files/page.html") +
                        "\r\nnum=1.0.2.0\r\n[jiaoyan]\r\nprogram=" + digest + "\r\n");
  }
  // Starts the updater and waits for its window. Now and then a fresh client cannot reach a
  // busy Xvfb at once and the updater ends at its start, before it has done anything; one more
  // start tells that apart from an updater that never shows its window.
  ::testing::AssertionResult startUpdater() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (updater.pid > 0) killProgram(updater);
      updater = spawnProgram(
          {(session.runDir() / "file" / "更新.exe").string()},
          {"HOME=" + session.homeDir().string(), "XDG_RUNTIME_DIR=" + (session.root() / "runtime").string(),
           "SSL_CERT_FILE=" + server->caFile(), "QT_QPA_PLATFORM=xcb"},
          (session.runDir() / "file").string());
      if (waitUntil([&] { return updaterWindow("程序升级") != 0 || updaterEnded(); }, kStartMs) && !updaterEnded())
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no updater window";
  }
  bool updaterEnded() {
    std::ifstream stat("/proc/" + std::to_string(updater.pid) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z";
  }
  // A visible window of the updater titled `title`; 0 while there is none.
  unsigned long updaterWindow(const std::string& title) {
    const std::string window = visibleWindowOf(updater.pid, title);
    return window.empty() ? 0 : std::stoul(window);
  }
  bool oldProgramStarted() { return fs::exists(session.runDir() / "old-program-started"); }
  // Neither "aa" nor a temporary file of the download is left in the run folder.
  ::testing::AssertionResult nothingLeftOfTheDownload() {
    if (fs::exists(session.runDir() / "aa")) return ::testing::AssertionFailure() << "aa stayed";
    for (const auto& entry : fs::directory_iterator(session.runDir()))
      if (isLeftoverTemporary(entry.path().filename().string()))
        return ::testing::AssertionFailure() << entry.path() << " stayed";
    return ::testing::AssertionSuccess();
  }
  bool downloading() {
    for (const auto& entry : fs::directory_iterator(session.runDir()))
      if (isLeftoverTemporary(entry.path().filename().string())) return true;
    return false;
  }

  std::unique_ptr<test::LocalServer> server;
  Spawned updater;
};

TEST_F(UpdaterEndsE2E, ClosingTheWindowDuringAHangingDownloadStartsTheOldProgramAgain) {
  publish("new-program?hang=30000", std::string(64, 'a'));
  ASSERT_TRUE(startUpdater());
  const unsigned long window = updaterWindow("程序升级");
  ASSERT_TRUE(waitUntil([&] { return downloading(); }, kWaitMs)) << "the download did not begin";
  ASSERT_TRUE(waitUntil([&] { return session.windowState(window).viewable; }, kWaitMs));
  session.closeFromWindowManager(window);
  EXPECT_EQ(waitForExit(updater, kWaitMs), 0) << "the updater did not end";
  EXPECT_TRUE(waitUntil([&] { return oldProgramStarted(); }, kWaitMs)) << "the old program was not started again";
  EXPECT_TRUE(nothingLeftOfTheDownload());
}

TEST_F(UpdaterEndsE2E, ADownloadThatIsNotThePublishedProgramIsDeletedAndTheOldProgramStarts) {
  publish("new-program", std::string(64, 'a'));
  ASSERT_TRUE(startUpdater());
  unsigned long box = 0;
  ASSERT_TRUE(waitUntil([&] { return (box = updaterWindow("提示")) != 0; }, 90'000)) << "no notice";
  EXPECT_FALSE(oldProgramStarted()) << "before the notice was read";
  // The notice has OK alone; Return answers it (a key that comes while the box is being set
  // up is lost, so it is pressed again while the box stays).
  for (int attempt = 0; attempt < 5 && updaterWindow("提示") != 0; ++attempt) {
    runCapture({"xdotool", "windowfocus", "--sync", std::to_string(box)});
    runCapture({"xdotool", "key", "Return"});
    waitUntil([&] { return updaterWindow("提示") == 0; }, 3000);
  }
  EXPECT_EQ(waitForExit(updater, kWaitMs), 0) << "the updater did not end";
  EXPECT_TRUE(waitUntil([&] { return oldProgramStarted(); }, kWaitMs)) << "the old program was not started again";
  EXPECT_TRUE(nothingLeftOfTheDownload());
  EXPECT_EQ(test::readFile(session.runDir() / "old-program").substr(0, 9), "#!/bin/sh");
}

}  // namespace
}  // namespace lz::e2e
