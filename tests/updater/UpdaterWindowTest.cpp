/*
 * Checks the updater window and the deployment of the updater it carries. Building the window ends
 * the running tools at once. After show, the window downloads, replaces the program, and asks its
 * question through FakeUi while the test waits on the finished signal. The deployment test checks
 * that deployUpdater overwrites an older copy, sets the execute bit, and reports failure for a
 * folder that cannot exist.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "../net/LocalServer.h"
#include "../net/MemorySettingsStore.h"
#include "net/FileDigest.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeUi.h"
#include "updater/UpdaterDeployment.h"
#include "updater/UpdaterWindow.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

TEST(UpdaterWindow, EndsTheToolsUpdatesAndAsksFromTheWindowThread) {
  test::TempDir served;
  test::LocalServer server(served.path());
  ASSERT_TRUE(server.ready());
  if (!server.tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
  test::writeFile(served / "new", "new program");
  // This page has no data-url attribute, only a quoted, slash-escaped HTTPS address, and the
  // download is still expected to be found.
  test::writeFile(served / "page.html",
                  "\"https:\\/\\/127.0.0.1:" + std::to_string(server.httpsPort) + "\\/files\\/new\"");

  test::TempDir base;
  test::writeFile(base / "lanzhou-toolbox", "old program");
  test::MemorySettingsStore settings;
  settings.write("banbenxinxi", "name", "lanzhou-toolbox");
  settings.write("banbenxinxi", "url", server.http("/files/page.html"));
  settings.write("banbenxinxi", "num", "1.0.1.8");
  settings.write(kDigestSection, kProgramDigestName, sha256HexOfFile(served / "new"));
  FakeProcesses processes;
  processes.running = {{7, "doziz.exe"}, {8, "dedud.exe"}, {9, "resizer.exe"}, {10, "other"}};
  FakeUi ui;
  ui.messageAnswers = {kAnswerCancel};
  UpdaterSetup setup;
  setup.baseDir = base.path();
  setup.caFile = server.caFile();
  // Processes 7, 8 and 9 map to files under base/file, so all three are ended. Process 10 lies
  // outside and is kept.
  setup.executableOf = [&](int pid) {
    return pid == 10 ? fs::path("/usr/bin/other") : base / "file" / (std::to_string(pid) + ".exe");
  };

  UpdaterWindow window(setup, settings, processes, ui);
  QSignalSpy finished(&window, &UpdaterWindow::finished);
  EXPECT_EQ(window.windowTitle(), "程序升级");
  EXPECT_EQ(window.size(), QSize(411, 225));
  // The tools are ended by the constructor, before show.
  EXPECT_EQ(processes.terminated, (std::vector<int>{7, 8, 9}));
  window.show();

  // Waits up to 20 seconds. The scripted Cancel on the start question is why nothing is started.
  ASSERT_TRUE(finished.wait(20'000));
  EXPECT_EQ(test::readFile(base / "lanzhou-toolbox"), "new program");
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"程序已经更新完毕,版本号【1.0.1.8】，是否启动程序？"});
  EXPECT_EQ(window.findChild<QLabel*>("UpdaterRatioLabel")->text(), "100%");
  EXPECT_TRUE(window.findChild<QLabel*>("UpdaterRatioCaption")->isVisible());
  EXPECT_TRUE(processes.started.empty());
}

// The existing older updater must be replaced by the carried one. The second call expects false
// for a folder under /proc.
TEST(UpdaterDeployment, WritesTheCarriedUpdaterWithItsExecuteBit) {
  test::TempDir runDir;
  test::writeFile(runDir / "file/更新.exe", "an older updater");
  ASSERT_TRUE(deployUpdater(runDir.path()));
  const fs::path deployed = runDir / "file/更新.exe";
  EXPECT_EQ(test::readFile(deployed), test::readFile(LZ_UPDATER_PATH));
  EXPECT_NE(fs::status(deployed).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_FALSE(deployUpdater("/proc/no-such-run-dir"));
}

}  // namespace
}  // namespace lz
