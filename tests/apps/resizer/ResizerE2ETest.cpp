// The resizer's window on an X server of its own, used with the pointer and the keyboard:
// pictures from the command line and from a second start, a preset chosen in the list, the
// work started, and the files checked afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/ProbeClient.h"
#include "support/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using lz::testing::runCapture;
using lz::testing::Spawned;
using lz::testing::waitUntil;

constexpr int kWaitMs = 60000;  // sanitizer builds on a busy machine start slowly

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// An Xvfb of this test's own; its display number comes through -displayfd. Under a window
// manager run (LZ_E2E_WM, see scripts/test.sh) the display that has the manager is used instead.
class OwnXServer {
 public:
  OwnXServer() {
    const char* wm = std::getenv("LZ_E2E_WM");
    const char* display = std::getenv("DISPLAY");
    if (wm && *wm && std::string(wm) != "none" && display && *display) {
      m_display = display;
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    std::string number;
    while (poll(&p, 1, 15000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  ~OwnXServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

std::string pictureSize(const fs::path& file) {
  return runCapture({"identify", "-format", "%wx%h", file.string()});
}

class ResizerE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() / ("resizer-e2e-" + std::to_string(getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "runtime");
    fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(pics());
    ASSERT_FALSE(m_x.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", m_x.display().c_str(), 1);  // for xdotool
  }
  void TearDown() override {
    lz::testing::killProgram(m_window);
    fs::remove_all(m_root);
  }

  fs::path pics() const { return m_root / "图片"; }
  fs::path socket() const { return m_root / "probe"; }

  Spawned start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {RESIZER_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return lz::testing::spawnProgram(
        argv,
        {"DISPLAY=" + m_x.display(), "XDG_RUNTIME_DIR=" + (m_root / "runtime").string(),
         "LZ_TEST_PROBE=" + socket().string(), "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"},
        pics().string());
  }

  std::string field(const std::string& request, const std::string& key) {
    return lz::testing::askProbe(socket(), request, 5000).get(key);
  }

  void click(const std::string& widget) {
    const lz::testing::ProbeReply w = lz::testing::askProbe(socket(), "widget " + widget, 5000);
    ASSERT_TRUE(w.ok()) << widget << ": " << w.line();
    const lz::testing::Point centre = w.rect().centre();
    runCapture({"xdotool", "mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"});
  }

  // Clicks `widget` until `done` holds. A window manager may still be placing a window that has
  // just appeared, so a click can land where the widget was a moment before; each try asks
  // for the widget's place again.
  template <typename Condition>
  bool clickUntil(const std::string& widget, Condition done) {
    return waitUntil(
        [&] {
          click(widget);
          return waitUntil(done, 5000);
        },
        kWaitMs);
  }

  OwnXServer m_x;
  fs::path m_root;
  Spawned m_window;
};

TEST_F(ResizerE2E, ResizesPicturesWithAPresetWithoutOverwriting) {
  int code = 0;
  runCapture({"convert", "-size", "2000x1500", "gradient:red-blue", (pics() / "big.jpg").string()}, &code);
  ASSERT_EQ(code, 0) << "ImageMagick is needed for the pictures";
  runCapture({"convert", "-size", "300x200", "gradient:green-yellow", (pics() / "small.png").string()});
  runCapture({"convert", "-size", "1600x1200", "plasma:", (pics() / "extra.png").string()});
  writeAll(pics() / "bad.jpg", "this is no picture");
  writeAll(pics() / "big (中).jpg", "a file that must survive");
  const std::string bigBefore = readAll(pics() / "big.jpg");

  // Relative names on the command line: the window resolves them in its working folder.
  m_window = start({"big.jpg", "small.png", "bad.jpg"});
  ASSERT_TRUE(waitUntil([&] { return field("rows FileList", "count") == "3"; }, kWaitMs))
      << "the window did not list the three pictures";
  ASSERT_TRUE(waitUntil([&] { return field("widget StartButton", "visible") == "1"; }, kWaitMs));

  // A second start hands its picture to the running window and ends.
  Spawned second = start({"extra.png"});
  EXPECT_EQ(lz::testing::waitForExit(second, kWaitMs), 0);
  ASSERT_TRUE(waitUntil([&] { return field("rows FileList", "count") == "4"; }, kWaitMs));

  // 大 is preselected; the list opens with a click and 中 is one step up.
  EXPECT_EQ(field("text PresetBox", "text").rfind("大", 0), 0u);
  click("PresetBox");
  ASSERT_TRUE(waitUntil([&] { return !field("focus", "popup").empty(); }, kWaitMs)) << "the preset list did not open";
  runCapture({"xdotool", "key", "Up"});
  runCapture({"xdotool", "key", "Return"});
  ASSERT_TRUE(waitUntil([&] { return field("text PresetBox", "text").rfind("中", 0) == 0; }, kWaitMs))
      << field("text PresetBox", "text");

  click("StartButton");
  ASSERT_TRUE(waitUntil([&] { return field("text Summary", "text").rfind("完成", 0) == 0; }, kWaitMs))
      << field("text Summary", "text");
  const std::string summary = field("text Summary", "text");
  EXPECT_NE(summary.find("完成 3 张"), std::string::npos) << summary;
  EXPECT_NE(summary.find("bad.jpg：无法读取"), std::string::npos) << summary;
  EXPECT_EQ(field("widget StartButton", "enabled"), "1");

  EXPECT_EQ(readAll(pics() / "big (中).jpg"), "a file that must survive");
  EXPECT_EQ(pictureSize(pics() / "big (中) (2).jpg"), "1024x768");
  EXPECT_EQ(pictureSize(pics() / "extra (中).png"), "1024x768");
  EXPECT_EQ(pictureSize(pics() / "small (中).png"), "300x200");  // 只缩小不放大 is on by default
  EXPECT_EQ(readAll(pics() / "big.jpg"), bigBefore);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(pics())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.jpg", "big (中) (2).jpg", "big (中).jpg", "big.jpg", "extra (中).png",
                                             "extra.png", "small (中).png", "small.png"}));
}

TEST_F(ResizerE2E, TerminationMidBatchQuitsCleanlyAndLeavesNoPartialFiles) {
  int code = 0;
  runCapture({"convert", "-size", "2400x1800", "plasma:", (pics() / "p0.png").string()}, &code);
  ASSERT_EQ(code, 0) << "ImageMagick is needed for the pictures";
  // The first picture becomes a named pipe once listed: the job reading it cannot end before
  // the test opens the other side, which it does only after the signal, so the batch is
  // mid-way when the signal comes however fast the machine is.
  std::vector<std::string> names = {"held.png"};
  fs::copy_file(pics() / "p0.png", pics() / "held.png");
  for (int i = 0; i < 16; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    if (i > 0) fs::copy_file(pics() / "p0.png", pics() / name);
    names.push_back(name);
  }
  const std::string original = readAll(pics() / "p0.png");

  m_window = start(names);
  ASSERT_TRUE(waitUntil([&] { return field("rows FileList", "count") == "17"; }, kWaitMs));
  ASSERT_TRUE(waitUntil([&] { return field("widget StartButton", "visible") == "1"; }, kWaitMs));
  fs::remove(pics() / "held.png");
  ASSERT_EQ(mkfifo((pics() / "held.png").c_str(), 0600), 0);
  ASSERT_TRUE(clickUntil("StartButton", [&] { return field("text Summary", "text").rfind("正在处理", 0) == 0; }))
      << "the batch did not start: " << field("text Summary", "text");

  ASSERT_EQ(kill(m_window.pid, SIGTERM), 0);
  // Whoever waits on the pipe gets an empty picture; a cancelled batch may never open it.
  int status = 0;
  const bool ended = waitUntil(
      [&] {
        const int fd = open((pics() / "held.png").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        return waitpid(m_window.pid, &status, WNOHANG) == m_window.pid;
      },
      kWaitMs);
  ASSERT_TRUE(ended) << "no quit on SIGTERM";
  m_window.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no clean quit on SIGTERM: " << status;
  fs::remove(pics() / "held.png");

  for (const auto& e : fs::directory_iterator(pics())) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
    if (name.find("(") == std::string::npos)
      EXPECT_EQ(fs::file_size(e.path()), original.size()) << name;
    else
      EXPECT_FALSE(pictureSize(e.path()).empty()) << "a partial picture: " << name;
  }
}

// Opens the writing end of the named pipe `fifo` once a reader waits on it and closes it at
// once: the reader gets an empty picture. False while no reader is there.
bool releaseHeldPicture(const fs::path& fifo) {
  const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Checks the folder after a stopped batch: no temporary file, originals untouched, every copy a
// whole picture; returns how many copies there are.
int checkedCopies(const fs::path& folder, std::uintmax_t originalSize, const std::string& copySize) {
  int copies = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
    if (name.find('(') == std::string::npos) {
      EXPECT_EQ(fs::file_size(e.path()), originalSize) << name;
    } else {
      ++copies;
      EXPECT_EQ(pictureSize(e.path()), copySize) << "a partial picture: " << name;
    }
  }
  return copies;
}

TEST_F(ResizerE2E, CancelStopsTheBatchAndTheSummaryCountsTheCopiesOnDisk) {
  int code = 0;
  runCapture({"convert", "-size", "1200x900", "plasma:", (pics() / "p00.png").string()}, &code);
  ASSERT_EQ(code, 0) << "ImageMagick is needed for the pictures";
  // The third picture becomes a named pipe once listed: its job cannot end before the test
  // lets it, so 取消 comes mid-batch however fast the machine is. The batch's pool holds fewer
  // threads than the machine has cores, so on two cores the pictures after it wait.
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "p%02d.png", i);
    if (i > 0) fs::copy_file(pics() / "p00.png", pics() / name);
    names.push_back(name);
  }
  const auto originalSize = fs::file_size(pics() / "p00.png");
  // What an earlier, killed run left: the batch removes it.
  writeAll(pics() / ".p05.png.lz-part-Kx81Qz", "half a picture");

  m_window = start(names);
  ASSERT_TRUE(waitUntil([&] { return field("rows FileList", "count") == "16"; }, kWaitMs));
  ASSERT_TRUE(waitUntil([&] { return field("widget StartButton", "visible") == "1"; }, kWaitMs));
  const fs::path held = pics() / "p02.png";
  fs::remove(held);
  ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
  ASSERT_TRUE(clickUntil("StartButton", [&] { return field("text Summary", "text").rfind("正在处理", 0) == 0; }))
      << "the batch did not start: " << field("text Summary", "text");
  // The two pictures before the held one are done; the held one is being read.
  ASSERT_TRUE(
      waitUntil([&] { return fs::exists(pics() / "p01 (大).png") && fs::exists(pics() / "p00 (大).png"); }, kWaitMs));
  EXPECT_EQ(field("widget CancelButton", "enabled"), "1");

  ASSERT_TRUE(clickUntil("CancelButton", [&] { return field("text Summary", "text").rfind("正在取消", 0) == 0; }))
      << "取消 was not taken: " << field("text Summary", "text");
  ASSERT_TRUE(waitUntil(
      [&] {
        releaseHeldPicture(held);
        return field("text Summary", "text").rfind("完成", 0) == 0;
      },
      kWaitMs))
      << field("text Summary", "text");
  fs::remove(held);
  EXPECT_EQ(field("widget StartButton", "enabled"), "1");

  const std::string summary = field("text Summary", "text");
  const int copies = checkedCopies(pics(), originalSize, "1200x900");  // 只缩小不放大
  EXPECT_GE(copies, 2);
  EXPECT_LT(copies, 16);
  EXPECT_EQ(summary, "完成 " + std::to_string(copies) + " 张，取消 " + std::to_string(16 - copies) + " 张");
}

TEST_F(ResizerE2E, CommandLineCompanionStopsCleanlyOnTermination) {
  int code = 0;
  runCapture({"convert", "-size", "1200x900", "plasma:", (pics() / "a.png").string()}, &code);
  ASSERT_EQ(code, 0) << "ImageMagick is needed for the pictures";
  fs::copy_file(pics() / "a.png", pics() / "c.png");
  const auto originalSize = fs::file_size(pics() / "a.png");
  const fs::path held = pics() / "b.png";
  ASSERT_EQ(mkfifo(held.c_str(), 0600), 0);
  Spawned cli = lz::testing::spawnProgram({RESIZER_CLI, "--size", "50%", "a.png", "b.png", "c.png"},
                                          {"ASAN_OPTIONS=detect_leaks=0"}, pics().string());
  // Once the held picture is being read, the batch is under way.
  int writer = -1;
  ASSERT_TRUE(waitUntil(
      [&] {
        writer = open(held.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return writer >= 0;
      },
      kWaitMs));
  ASSERT_EQ(kill(cli.pid, SIGTERM), 0);
  close(writer);
  // Ended by itself, not by the signal: 1, as the held picture was not made.
  EXPECT_EQ(lz::testing::waitForExit(cli, kWaitMs), 1);
  fs::remove(held);
  checkedCopies(pics(), originalSize, "600x450");
}

TEST_F(ResizerE2E, CommandLineCompanionPrintsALinePerFileAndFailsOnBadOnes) {
  runCapture({"convert", "-size", "800x600", "gradient:red-blue", (pics() / "a.jpg").string()});
  writeAll(pics() / "b.jpg", "broken");
  int code = -1;
  const std::string out = runCapture(
      {RESIZER_CLI, "--size", "400x400", "--fit", (pics() / "a.jpg").string(), (pics() / "b.jpg").string()}, &code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("OK " + (pics() / "a.jpg").string() + " -> " + (pics() / "a (400x400).jpg").string() + " 400x300"),
            std::string::npos)
      << out;
  EXPECT_EQ(pictureSize(pics() / "a (400x400).jpg"), "400x300");
  runCapture({RESIZER_CLI, "--size", "小", (pics() / "a.jpg").string()}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pictureSize(pics() / "a (小).jpg"), "640x480");
}

}  // namespace
