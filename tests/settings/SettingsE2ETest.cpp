// The settings window of the real program under an X server, driven by xdotool: opened by a
// click on 设置, a previewed transparency taken back by Esc, a saved one kept after a restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ProcessRunner.h"

namespace lz {
namespace {
namespace fs = std::filesystem;
using namespace lz::testing;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class SettingsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    root = fs::temp_directory_path() / ("lz-e2e-settings-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* dir : {"run", "home", "runtime"}) fs::create_directories(root / dir);
    chmod((root / "runtime").c_str(), 0700);
    program = root / "run" / "lanzhou-toolbox";
    fs::copy_file(LZ_PROGRAM, program);
    env = {"HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
           "XDG_RUNTIME_DIR=" + (root / "runtime").string()};
  }
  void TearDown() override {
    killProgram(app);
    if (!root.empty()) fs::remove_all(root);
  }

  // The panel's X window changes when its stacking is switched, so it is looked up each time.
  std::string window(const char* title) {
    std::string out =
        runCapture({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(app.pid), "--name", title});
    return out.substr(0, out.find('\n'));
  }
  bool waitShown(const char* title, bool shown) {
    return waitUntil([&] { return window(title).empty() != shown; }, 15000);
  }
  bool start() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      app = spawnProgram({program.string()}, env, (root / "run").string());
      if (waitShown("岚舟文件工具箱", true)) return true;
      killProgram(app);
    }
    return false;
  }
  Geometry geometryOf(const std::string& id) {
    const std::string shell = runCapture({"xdotool", "getwindowgeometry", "--shell", id});
    auto value = [&](const std::string& key) {
      const auto at = shell.find(key + "=");
      return at == std::string::npos ? 0 : std::stoi(shell.substr(at + key.size() + 1));
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
  }
  void clickAt(int x, int y) {
    runCapture({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
  }
  // Alpha of a window as the desktop sees it; 255 without the property, -1 without a window
  // (the panel is briefly re-created when its stacking changes).
  int alphaOf(const std::string& id) {
    if (id.empty()) return -1;
    const std::string out = runCapture({"xprop", "-id", id, "_NET_WM_WINDOW_OPACITY"});
    const auto at = out.find("= ");
    if (at == std::string::npos) return 255;
    return static_cast<int>(std::stoull(out.substr(at + 2)) * 255 / 0xFFFFFFFFull);
  }
  // The panel is back on top: the window no longer holds it.
  bool panelOnTop() {
    return waitUntil(
        [&] {
          const std::string id = window("岚舟文件工具箱");
          return !id.empty() &&
                 runCapture({"xprop", "-id", id, "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE") != std::string::npos;
        },
        5000);
  }
  std::string configText() {
    std::ifstream in(root / "run" / "config.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A click on 设置 at the panel's lower left corner.
  Geometry openSettings() {
    const Geometry panel = geometryOf(window("岚舟文件工具箱"));
    clickAt(panel.x + 30, panel.y + panel.height - 52);
    EXPECT_TRUE(waitShown("系统设置", true)) << "the settings window did not open";
    return geometryOf(window("系统设置"));
  }
  // TransparencyCombo: opens its list, takes the last item ("55%").
  void chooseLastTransparency(const Geometry& settings) {
    clickAt(settings.x + 3 + 142 + 22, settings.y + 76 + 64 + 10);
    runCapture({"xdotool", "sleep", "0.3", "key", "End", "Return"});
  }

  fs::path root, program;
  std::vector<std::string> env;
  Spawned app;
};

TEST_F(SettingsE2E, PreviewGoesBackOnEscAndASavedTransparencyOutlivesARestart) {
  ASSERT_TRUE(start()) << "the main window did not appear";

  Geometry settings = openSettings();
  EXPECT_GT(settings.x, geometryOf(window("岚舟文件工具箱")).x);  // beside the panel
  EXPECT_EQ(settings.width, 209);
  EXPECT_EQ(settings.height, 249);
  chooseLastTransparency(settings);
  EXPECT_TRUE(waitUntil([&] { return alphaOf(window("岚舟文件工具箱")) == 105; }, 5000)) << "no live preview";
  EXPECT_EQ(alphaOf(window("系统设置")), 105);

  runCapture({"xdotool", "windowfocus", "--sync", window("系统设置"), "key", "Escape"});
  ASSERT_TRUE(waitShown("系统设置", false)) << "Esc did not close the window";
  ASSERT_TRUE(panelOnTop());
  EXPECT_TRUE(waitUntil([&] { return alphaOf(window("岚舟文件工具箱")) == 255; }, 5000)) << "preview not taken back";
  EXPECT_EQ(configText().find("[toum]"), std::string::npos);

  settings = openSettings();
  chooseLastTransparency(settings);
  EXPECT_TRUE(waitUntil([&] { return alphaOf(window("岚舟文件工具箱")) == 105; }, 5000));
  clickAt(settings.x + 134 + 27, settings.y + 198 + 10);  // 保存设置
  ASSERT_TRUE(waitShown("系统设置", false)) << "saving did not close the window";
  ASSERT_TRUE(panelOnTop()) << "the panel hid or stayed held after the click on 保存设置";
  EXPECT_NE(configText().find("[toum]\r\ntoum=5\r\n"), std::string::npos) << configText();
  EXPECT_TRUE(waitUntil([&] { return alphaOf(window("岚舟文件工具箱")) == 105; }, 5000)) << "saved value taken back";

  killProgram(app);
  ASSERT_TRUE(start()) << "the restarted main window did not appear";
  EXPECT_TRUE(waitUntil([&] { return alphaOf(window("岚舟文件工具箱")) == 105; }, 5000));
}

}  // namespace
}  // namespace lz
