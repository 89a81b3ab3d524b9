// The screenshot tool as a person uses it: the real doziz.exe on the test display, driven by
// its global keys and the pointer through xdotool, checked through the X server and the
// clipboard.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProcessRunner.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using lz::testing::runCapture;
using lz::testing::waitUntil;

constexpr int kWaitMs = 20000;
const std::string kOverlay = "^doziz 截图$";
const std::string kPin = "^doziz 贴图$";

struct Geometry {
  int x = -1, y = -1, w = -1, h = -1;
};

// A busy X server now and then resets a connection that arrives while it closes another
// client's; xdotool then ends with an error having done nothing, so a command that fails is
// given again (a search that finds nothing fails too, and is simply asked again by its wait).
std::string xdotool(std::vector<std::string> args, int attempts = 5) {
  args.insert(args.begin(), "xdotool");
  std::string out;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    int code = 0;
    out = runCapture(args, &code);
    if (code == 0) break;
    usleep(30000);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The first visible window whose title matches, or "".
std::string visibleWindow(const std::string& title) {
  const std::string ids = xdotool({"search", "--onlyvisible", "--name", title}, 1);
  return ids.substr(0, ids.find('\n'));
}

Geometry geometryOf(const std::string& window) {
  Geometry g;
  std::istringstream shell(xdotool({"getwindowgeometry", "--shell", window}));
  for (std::string line; std::getline(shell, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    if (key == "Y") g.y = value;
    if (key == "WIDTH") g.w = value;
    if (key == "HEIGHT") g.h = value;
  }
  return g;
}

// Width and height of the PNG the clipboard offers; {-1, -1} when it offers none.
std::pair<int, int> clipboardPngSize() {
  int code = 0;
  const std::string png = runCapture({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, &code);
  if (code != 0 || png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {-1, -1};
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  return {be32(16), be32(20)};
}

std::pair<int, int> pngFileSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(24, '\0');
  in.read(head.data(), 24);
  if (!in || head.compare(1, 3, "PNG") != 0) return {-1, -1};
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
  };
  return {be32(16), be32(20)};
}

class DozizE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test.sh starts one)";
    root = lz::test::makeTempFolder("doziz-e2e");
    fs::create_directories(runDir());
    fs::create_directories(home() / "Pictures");
    fs::create_directories(root / "runtime");
    chmod((root / "runtime").c_str(), 0700);
    // Deployed as the panel does it: the program and its settings file side by side.
    fs::copy_file(DOZIZ_EXE, runDir() / "doziz.exe");
    std::ofstream(runDir() / "config.ini", std::ios::binary)
        << "[Hotkey]\r\nsnip=\"201326680, 88\"\r\npaste=\"201326672, 80\"\r\n";
  }

  void TearDown() override {
    for (auto& process : started) lz::testing::killProgram(process);
    if (!root.empty()) fs::remove_all(root);
  }

  fs::path runDir() const { return root / "run"; }
  fs::path home() const { return root / "home"; }

  lz::testing::Spawned launch(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), (runDir() / "doziz.exe").string());
    return lz::testing::spawnProgram(arguments,
                                     {"HOME=" + home().string(), "XDG_CONFIG_HOME=" + (home() / ".config").string(),
                                      "XDG_RUNTIME_DIR=" + (root / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0"});
  }

  // Starts the resident copy and waits until it listens for later starts, which it does once it
  // has its display.
  void start() {
    started.push_back(launch());
    ASSERT_TRUE(
        waitUntil([&] { return fs::exists(root / "runtime" / "lanzhou-doziz.socket") || !running(started.back()); },
                  3 * kWaitMs));
    ASSERT_TRUE(running(started.back())) << "doziz ended at its start";
  }

  bool running(lz::testing::Spawned& process) {
    int status = 0;
    return process.pid > 0 && waitpid(process.pid, &status, WNOHANG) == 0;
  }

  // Presses the snip key until the overlay is up: the tool has no window that would tell when
  // its keys are grabbed, so an early press may go nowhere.
  ::testing::AssertionResult pressSnipKey() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!started.empty() && !running(started.front())) return ::testing::AssertionFailure() << "doziz ended";
      xdotool({"key", "ctrl+alt+x"});
      if (waitUntil([&] { return !visibleWindow(kOverlay).empty(); }, 1500)) return awaitFocus(kOverlay);
    }
    return ::testing::AssertionFailure() << "no overlay after Ctrl+Alt+X";
  }

  // Keys go to the window that has the focus: wait for it before typing.
  ::testing::AssertionResult awaitFocus(const std::string& title) {
    const std::string window = visibleWindow(title);
    if (waitUntil([&] { return xdotool({"getwindowfocus"}) == window; }, kWaitMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << title << " never got the keyboard";
  }

  ::testing::AssertionResult gone(const std::string& title) {
    if (waitUntil([&] { return visibleWindow(title).empty(); }, kWaitMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << title << " is still shown";
  }

  static void drag(int x1, int y1, int x2, int y2) {
    xdotool({"mousemove", std::to_string(x1), std::to_string(y1), "mousedown", "1", "mousemove",
             std::to_string((x1 + x2) / 2), std::to_string((y1 + y2) / 2), "mousemove", std::to_string(x2),
             std::to_string(y2), "mouseup", "1"});
  }

  fs::path root;
  std::vector<lz::testing::Spawned> started;
};

TEST_F(DozizE2E, EnterCopiesTheDraggedRegionAsPngWhileEscapeAndRightClickLeaveTheClipboard) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(pressSnipKey());
  drag(100, 100, 300, 250);
  xdotool({"key", "Return"});
  ASSERT_TRUE(gone(kOverlay));
  EXPECT_TRUE(waitUntil([] { return clipboardPngSize() == std::make_pair(200, 150); }, kWaitMs))
      << "clipboard holds " << clipboardPngSize().first << " x " << clipboardPngSize().second;

  ASSERT_TRUE(pressSnipKey());
  drag(10, 10, 60, 60);
  xdotool({"key", "Escape"});
  ASSERT_TRUE(gone(kOverlay));
  ASSERT_TRUE(pressSnipKey());
  xdotool({"mousemove", "400", "400", "click", "3"});
  ASSERT_TRUE(gone(kOverlay));
  EXPECT_EQ(clipboardPngSize(), std::make_pair(200, 150));
  EXPECT_TRUE(running(started.front()));
}

TEST_F(DozizE2E, PasteKeyPinsTheLastCaptureWhereItWasTaken) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(pressSnipKey());
  drag(120, 80, 320, 230);
  xdotool({"key", "Return"});
  ASSERT_TRUE(gone(kOverlay));

  xdotool({"key", "ctrl+alt+p"});
  ASSERT_TRUE(waitUntil([] { return !visibleWindow(kPin).empty(); }, kWaitMs)) << "Ctrl+Alt+P pinned nothing";
  const std::string pin = visibleWindow(kPin);
  Geometry g;
  EXPECT_TRUE(waitUntil([&] { return g = geometryOf(pin), g.x == 120 && g.y == 80; }, kWaitMs))
      << "pinned at " << g.x << "," << g.y;
  EXPECT_EQ(g.w, 200);
  EXPECT_EQ(g.h, 150);

  // The wheel zooms; a double click closes.
  xdotool({"mousemove", "220", "155", "click", "4"});
  EXPECT_TRUE(waitUntil([&] { return geometryOf(pin).w > 200; }, kWaitMs));
  xdotool({"mousemove", "220", "155", "click", "--repeat", "2", "--delay", "60", "1"});
  ASSERT_TRUE(gone(kPin));

  // Pinned again, Esc closes it.
  xdotool({"key", "ctrl+alt+p"});
  ASSERT_TRUE(waitUntil([] { return !visibleWindow(kPin).empty(); }, kWaitMs));
  ASSERT_TRUE(awaitFocus(kPin));
  xdotool({"key", "Escape"});
  EXPECT_TRUE(gone(kPin));
}

TEST_F(DozizE2E, CtrlSSavesThePictureUnderADatedNameInPictures) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(pressSnipKey());
  drag(50, 60, 130, 100);
  xdotool({"key", "ctrl+s"});
  ASSERT_TRUE(gone(kOverlay));
  const std::string dialogTitle = "^保存截图$";
  ASSERT_TRUE(waitUntil([&] { return !visibleWindow(dialogTitle).empty(); }, kWaitMs)) << "no save dialog";
  ASSERT_TRUE(awaitFocus(dialogTitle));
  xdotool({"key", "Return"});  // the proposed name
  fs::path saved;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& entry : fs::directory_iterator(home() / "Pictures"))
          if (entry.path().filename().string().starts_with("截图_") && entry.path().extension() == ".png" &&
              pngFileSize(entry.path()) == std::make_pair(80, 40)) {
            saved = entry.path();
            return true;
          }
        return false;
      },
      kWaitMs))
      << "no 80 x 40 picture in Pictures";
  EXPECT_TRUE(gone(dialogTitle));
}

TEST_F(DozizE2E, ASecondStartHandsOverItsArgumentsAndEnds) {
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(pressSnipKey());
  xdotool({"key", "Escape"});
  ASSERT_TRUE(gone(kOverlay));

  auto quiet = launch();
  EXPECT_EQ(lz::testing::waitForExit(quiet, kWaitMs), 0);
  EXPECT_TRUE(visibleWindow(kOverlay).empty()) << "a start without arguments showed something";

  auto snipping = launch({"--snip"});
  EXPECT_EQ(lz::testing::waitForExit(snipping, kWaitMs), 0);
  EXPECT_TRUE(waitUntil([] { return !visibleWindow(kOverlay).empty(); }, kWaitMs)) << "--snip showed no overlay";
  EXPECT_TRUE(running(started.front()));
  ASSERT_TRUE(awaitFocus(kOverlay));
  xdotool({"key", "Escape"});
  EXPECT_TRUE(gone(kOverlay));
}

}  // namespace
