// The search tool as a person uses it: started on a folder under its own X server, typed
// into with real key events, read back through its own "复制完整路径" and the clipboard.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "FinderTestTree.h"
#include "finder/FileIndex.h"
#include "support/ProcessRunner.h"

namespace lz::finder {
namespace {

namespace fs = std::filesystem;
using lz::testing::runCapture;
using lz::testing::waitUntil;

constexpr int kWaitMs = 30000;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// An X server of our own (Xvfb -displayfd), ended with the test.
class OwnXServer {
 public:
  OwnXServer() {
    // Several people start X servers on this machine: a display that another server took in
    // the same moment is not ours, so the answer is checked (alive, our screen size) and the
    // start tried again.
    for (int attempt = 0; attempt < 5 && m_display.empty(); ++attempt) {
      startOnce();
      int code = -1;
      const std::string size =
          m_display.empty() ? std::string()
                            : runCapture({"env", "DISPLAY=" + m_display, "xdotool", "getdisplaygeometry"}, &code);
      if (code == 0 && size == "1280 900\n" && ::waitpid(m_pid, nullptr, WNOHANG) == 0) break;
      stop();
      m_display.clear();
    }
  }
  void startOnce() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      if (fds[0] != 3) ::close(fds[0]);  // dup2 replaces it otherwise
      if (fds[1] != 3) {
        ::dup2(fds[1], 3);
        ::close(fds[1]);
      }
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  void stop() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
  }
  ~OwnXServer() { stop(); }
  const std::string& display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

class FinderE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", x.display().c_str(), 1);
    runtime = dir.folder("runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    run = dir.folder("run");
    fs::copy_file(EVERYTHING_EXE, run / "Everything.exe");
    tree = dir.folder("tree");
    dir.file("tree/alpha_needle.txt", "hello");
    dir.file("tree/docs/季度报告.txt");
    dir.file("tree/other/beta.txt");
    indexFile = dir.root() / "index.idx";
    // A stand-in for the desktop's opener: records what the tool asks to open.
    const fs::path bin = dir.folder("bin");
    openedLog = dir.root() / "opened.log";
    dir.file("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + openedLog.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  }
  std::string opened() {
    std::ifstream in(openedLog);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void TearDown() override {
    for (auto& program : programs) lz::testing::killProgram(program);
  }

  lz::testing::Spawned start() {
    programs.push_back(lz::testing::spawnProgram(
        {(run / "Everything.exe").string(), "--root", tree.string(), "--index", indexFile.string()},
        {"DISPLAY=" + x.display(), "XDG_RUNTIME_DIR=" + runtime.string(), "HOME=" + dir.root().string(),
         "ASAN_OPTIONS=detect_leaks=0", "QT_QPA_PLATFORM=xcb",
         "PATH=" + (dir.root() / "bin").string() + ":" + std::getenv("PATH")}));
    return programs.back();
  }
  std::set<std::string> toolWindows() {
    std::set<std::string> ids;
    std::string out = runCapture({"xdotool", "search", "--name", "Everything$"});
    std::size_t start = 0;
    while (start < out.size()) {
      const std::size_t end = std::min(out.find('\n', start), out.size());
      if (end > start) ids.insert(out.substr(start, end - start));
      start = end + 1;
    }
    return ids;
  }
  std::string focusedWindow() { return trimmed(runCapture({"xdotool", "getwindowfocus"})); }
  std::string clipboard() { return runCapture({"xclip", "-o", "-selection", "clipboard"}); }
  void key(const std::string& keys) { runCapture({"xdotool", "key", "--clearmodifiers", keys}); }
  void type(const std::string& text) { runCapture({"xdotool", "type", "--delay", "30", text}); }
  // Waits until the tool's window has the keyboard focus.
  bool waitFocused() {
    return waitUntil([&] { return toolWindows().count(focusedWindow()) > 0; }, kWaitMs);
  }
  // The first result, read the way a user would copy it: into the list, then 复制完整路径.
  bool firstResultBecomes(const std::string& expected) {
    std::string last;
    const bool ok = waitUntil(
        [&] {
          key("Down");
          key("ctrl+shift+c");
          last = clipboard();
          key("Up");  // back into the search box
          return last == expected;
        },
        kWaitMs);
    if (!ok) ADD_FAILURE() << "clipboard: " << last;
    return ok;
  }

  OwnXServer x;
  lz::finder::testing::TempTree dir;
  fs::path runtime, run, tree, indexFile, openedLog;
  std::vector<lz::testing::Spawned> programs;
};

TEST_F(FinderE2E, TypingShowsTheMatchingFileAndNewFilesAppear) {
  // A damaged index from an earlier run (readable by all) is ignored and replaced.
  dir.file("index.idx", "LZFINDX\n garbage");
  fs::permissions(indexFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const mode_t oldMask = ::umask(022);
  start();
  ::umask(oldMask);
  ASSERT_TRUE(waitFocused()) << "the window did not come up with the focus";
  ASSERT_TRUE(
      waitUntil([&] { return FileIndex::load(indexFile.string(), "folder:" + tree.string()) != nullptr; }, kWaitMs))
      << "the damaged index was not rebuilt";
  // It names every file on the machine: the owner's alone, although the umask allows more.
  struct stat st {};
  ASSERT_EQ(::stat(indexFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  type("needle");
  EXPECT_TRUE(firstResultBecomes((tree / "alpha_needle.txt").string()));
  EXPECT_TRUE(waitUntil(
      [&] {
        return toolWindows().size() > 0 &&
               !runCapture({"xdotool", "search", "--name", "^needle - Everything$"}).empty();
      },
      kWaitMs));

  // A file made while the tool runs is found within seconds.
  dir.file("tree/other/fresh_find_me.log");
  key("ctrl+a");
  type("find_me");
  EXPECT_TRUE(firstResultBecomes((tree / "other/fresh_find_me.log").string()));
}

TEST_F(FinderE2E, EnterOpensTheFileByItsBytesAndCtrlEnterItsFolder) {
  dir.file("tree/odd\xFFname.txt");  // not valid UTF-8: shown with U+FFFD, opened as it is
  start();
  ASSERT_TRUE(waitFocused());
  type("odd");
  ASSERT_TRUE(waitUntil(
      [&] {
        key("Down");
        key("ctrl+shift+c");
        return clipboard() == tree.string() + "/odd\xEF\xBF\xBDname.txt";
      },
      kWaitMs));
  key("Return");
  const std::string file = "file://" + tree.string() + "/odd%FFname.txt\n";
  EXPECT_TRUE(waitUntil([&] { return opened() == file; }, kWaitMs)) << opened();
  key("ctrl+Return");
  EXPECT_TRUE(waitUntil([&] { return opened() == file + "file://" + tree.string() + "\n"; }, kWaitMs)) << opened();
}

TEST_F(FinderE2E, SecondStartBringsTheRunningWindowBackWithTheTextSelected) {
  start();
  ASSERT_TRUE(waitFocused());
  type("beta");
  ASSERT_TRUE(firstResultBecomes((tree / "other/beta.txt").string()));

  // Someone else takes the focus; a second start (the next F4) hands over and ends.
  const std::string root = trimmed(runCapture({"sh", "-c", "xwininfo -root | awk '/Window id/{print $4}'"}));
  runCapture({"xdotool", "windowfocus", "--sync", root});
  ASSERT_FALSE(toolWindows().count(focusedWindow()));
  auto second = start();
  EXPECT_EQ(lz::testing::waitForExit(second, kWaitMs), 0);
  programs.pop_back();
  ASSERT_TRUE(waitFocused()) << "the running window did not take the focus";

  // The old text is selected: typing replaces it.
  type("alpha");
  EXPECT_TRUE(firstResultBecomes((tree / "alpha_needle.txt").string()));
}

}  // namespace
}  // namespace lz::finder
