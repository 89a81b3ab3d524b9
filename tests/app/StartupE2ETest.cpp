// The program under a real X server: single instance and global keys, driven by xdotool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/ProbeClient.h"
#include "support/ProcessRunner.h"

namespace lz {
namespace {
namespace fs = std::filesystem;
using namespace lz::testing;

class StartupE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    root = fs::temp_directory_path() / ("lz-e2e-startup-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* dir : {"run", "home", "runtime"}) fs::create_directories(root / dir);
    chmod((root / "runtime").c_str(), 0700);
    // The executable alone in an empty folder must lay out everything it needs.
    program = root / "run" / "lanzhou-toolbox";
    fs::copy_file(LZ_PROGRAM, program);
    env = {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
           "XDG_RUNTIME_DIR=" + (root / "runtime").string()};
  }
  void TearDown() override {
    killProgram(first);
    // The tools the panel started from its run folder outlive a panel that was killed.
    if (!root.empty()) endProcessesRunningFrom(root);
    if (!root.empty()) fs::remove_all(root);
  }

  std::string visibleWindow() {
    std::string out = runCapture(
        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(first.pid), "--name", "岚舟文件工具箱"});
    return out.substr(0, out.find('\n'));
  }
  bool waitVisible(bool visible) {
    return waitUntil([&] { return visibleWindow().empty() != visible; }, 15000);
  }
  // Starts the copy under test and waits until it has finished starting (its inspection port
  // answers from then on; the window is up a little earlier). Now and then a fresh client
  // cannot reach a busy Xvfb at once; one more start tells that apart from a program that
  // never shows its window.
  bool startFirst() {
    std::vector<std::string> probed = env;
    probed.push_back("LZ_TEST_PROBE=" + (root / "probe").string());
    for (int attempt = 0; attempt < 2; ++attempt) {
      first = spawnProgram({program.string()}, probed, (root / "run").string());
      if (waitVisible(true) && waitUntil([&] { return pingAnswered(); }, 15000)) return true;
      killProgram(first);
    }
    return false;
  }
  bool pingAnswered() { return lz::testing::askProbe(root / "probe", "ping", 5000).ok(); }
  int secondStart() {
    Spawned second = spawnProgram({program.string()}, env, (root / "run").string());
    return waitForExit(second, 20000);
  }

  fs::path root, program;
  std::vector<std::string> env;
  Spawned first;
};

TEST_F(StartupE2E, SecondStartShowsTheFirstAndHotkeysArrive) {
  ASSERT_TRUE(startFirst()) << "the main window did not appear";
  EXPECT_TRUE(fs::is_directory(root / "run" / "file"));
  EXPECT_TRUE(fs::exists(root / "home" / ".config" / "autostart" / "lanzhou-toolbox.desktop"));

  // A second start ends at once with code 0 and leaves the first window shown.
  EXPECT_EQ(secondStart(), 0);
  EXPECT_FALSE(visibleWindow().empty());

  // Hidden from outside, the first copy comes back on a second start ...
  runCapture({"xdotool", "windowunmap", "--sync", visibleWindow()});
  ASSERT_TRUE(waitVisible(false));
  EXPECT_EQ(secondStart(), 0);
  EXPECT_TRUE(waitVisible(true));

  // ... and on the global Ctrl+Alt+K.
  runCapture({"xdotool", "windowunmap", "--sync", visibleWindow()});
  ASSERT_TRUE(waitVisible(false));
  runCapture({"xdotool", "key", "ctrl+alt+k"});
  EXPECT_TRUE(waitVisible(true));
}

TEST_F(StartupE2E, PanelHidesAndComesBackByKeyAndMouse) {
  ASSERT_TRUE(startFirst()) << "the main window did not appear";
  const std::string window = visibleWindow();
  const std::string geometry = runCapture({"xdotool", "getwindowgeometry", "--shell", window});
  auto valueOf = [&](const std::string& key) {
    const auto at = geometry.find(key + "=");
    return std::stoi(geometry.substr(at + key.size() + 1));
  };
  const int x = valueOf("X"), y = valueOf("Y"), width = valueOf("WIDTH");
  const std::string insideX = std::to_string(x + 200), insideY = std::to_string(y + 20);

  runCapture({"xdotool", "key", "F1"});
  ASSERT_TRUE(waitVisible(false)) << "F1 did not hide the panel";
  runCapture({"xdotool", "key", "F1"});
  ASSERT_TRUE(waitVisible(true)) << "F1 did not show the panel";

  runCapture({"xdotool", "mousemove", insideX, insideY, "click", "2"});
  ASSERT_TRUE(waitVisible(false)) << "the middle button did not hide the panel";
  runCapture({"xdotool", "click", "2"});
  ASSERT_TRUE(waitVisible(true)) << "the middle button did not show the panel";

  runCapture({"xdotool", "mousemove", std::to_string(x + width + 100), std::to_string(y + 300), "click", "3"});
  ASSERT_TRUE(waitVisible(false)) << "a right click outside did not hide the panel";

  // Pinned: nothing hides it, Ctrl+Alt+K still shows it.
  runCapture({"xdotool", "key", "ctrl+alt+k"});
  ASSERT_TRUE(waitVisible(true));
  runCapture({"xdotool", "mousemove", std::to_string(x + width - 48), std::to_string(y + 12), "click", "1"});
  runCapture({"xdotool", "mousemove", std::to_string(x + width + 100), std::to_string(y + 300), "click", "3"});
  runCapture({"xdotool", "key", "F1"});
  EXPECT_FALSE(waitUntil([&] { return visibleWindow().empty(); }, 1500)) << "the pinned panel hid";
  runCapture({"xdotool", "key", "ctrl+alt+k"});
  EXPECT_TRUE(waitVisible(true));
}

}  // namespace
}  // namespace lz
