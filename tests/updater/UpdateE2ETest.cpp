// A release published with scripts/make-feed.py on a local HTTPS server reaches a running copy
// of the program through its windows: the update question answered with the Return key, the
// updater downloading and checking the new program, its question answered the same way, and
// the new program running in place of the old one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../net/LocalServer.h"
#include "support/ProcessRunner.h"

namespace lz {
namespace {

namespace fs = std::filesystem;
using namespace lz::testing;

// Processes whose executable is `program` (this test's own copies only: the path is private).
std::vector<int> processesRunning(const fs::path& program) {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    if (fs::read_symlink(entry.path() / "exe", linkError) == program) pids.push_back(std::stoi(name));
  }
  return pids;
}

class UpdateE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
    root = fs::temp_directory_path() / ("lz-e2e-update-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* dir : {"run", "home", "runtime", "public"}) fs::create_directories(root / dir);
    fs::permissions(root / "runtime", fs::perms::owner_all);
    server = std::make_unique<test::LocalServer>(root / "public");
  }
  void TearDown() override {
    killProgram(first);
    // Everything this test set going runs from its folder: the program, the updater, the new
    // program and the tools each panel started.
    if (!root.empty()) endProcessesRunningFrom(root);
    server.reset();
    if (!root.empty()) fs::remove_all(root);
  }

  // A visible window of process `pid` whose title is `title` (compared here: xdotool's own
  // matching is not to be trusted with these characters); empty while there is none.
  static std::string windowOf(int pid, const std::string& title) {
    std::istringstream windows(runCapture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
    for (std::string window; std::getline(windows, window);) {
      std::string name = runCapture({"xdotool", "getwindowname", window});
      if (!name.empty() && name.back() == '\n') name.pop_back();
      if (name == title || (title.back() == '*' && name.starts_with(title.substr(0, title.size() - 1)))) return window;
    }
    return {};
  }
  // Starts the copy under test. Now and then a fresh client cannot reach a busy Xvfb at once;
  // one more start tells that apart from a program that never shows its window.
  bool startProgram(const fs::path& program, const std::vector<std::string>& env) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      first = spawnProgram({program.string()}, env, (root / "run").string());
      if (waitUntil([&] { return !windowOf(first.pid, "岚舟文件工具箱*").empty(); }, 30'000)) return true;
      killProgram(first);
    }
    return false;
  }
  static std::string windowList() {
    std::string list;
    std::istringstream windows(runCapture({"xdotool", "search", "--onlyvisible", "--name", "."}));
    for (std::string window; std::getline(windows, window);)
      list += window + " " + runCapture({"xdotool", "getwindowname", window});
    return list;
  }

  // Waits for the question box "提示" of one of `pids()` and answers it with the Return key
  // (OK is its default button). A key that arrives while the box is still being set up is
  // lost, so the key is pressed again while the box stays.
  template <typename Pids>
  bool answerQuestion(Pids pids, int timeoutMs) {
    std::string box;
    int owner = 0;
    if (!waitUntil(
            [&] {
              for (int pid : pids())
                if (box = windowOf(pid, "提示"); !box.empty()) return (owner = pid) != 0;
              return false;
            },
            timeoutMs))
      return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
      runCapture({"xdotool", "windowfocus", "--sync", box});
      runCapture({"xdotool", "key", "Return"});
      if (waitUntil([&] { return windowOf(owner, "提示") != box; }, 3000)) return true;
    }
    return false;
  }

  fs::path root;
  std::unique_ptr<test::LocalServer> server;
  Spawned first;
};

TEST_F(UpdateE2E, APublishedReleaseReplacesTheRunningProgramThroughItsWindows) {
  ASSERT_TRUE(server->ready());
  if (!server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";

  // The release: this very program with a few bytes more, so that it runs and can be told apart.
  const fs::path release = root / "lanzhou-toolbox-1.0.2.0";
  fs::copy_file(LZ_PROGRAM, release);
  std::ofstream(release, std::ios::app | std::ios::binary) << "\nrelease 1.0.2.0\n";
  int code = -1;
  const std::string published =
      runCapture({"python3", std::string(LZ_SOURCE_DIR) + "/scripts/make-feed.py", "--version", "1.0.2.0", "--notes",
                  "修复了若干问题", "--base-url", server->https("/files"), "--program", release.string(), "--out",
                  (root / "public").string()},
                 &code);
  ASSERT_EQ(code, 0) << published;

  // A copy of the program that reads that feed (the config override) and trusts the test CA.
  const fs::path program = root / "run" / "lanzhou-toolbox";
  fs::copy_file(LZ_PROGRAM, program);
  test::writeFile(root / "run" / "config.ini", "[gengxin]\r\nfeed=" + server->https("/files/feed.html") + "\r\n");
  const std::vector<std::string> env = {
      "HOME=" + (root / "home").string(), "XDG_CONFIG_HOME=" + (root / "home" / ".config").string(),
      "XDG_RUNTIME_DIR=" + (root / "runtime").string(), "SSL_CERT_FILE=" + server->caFile()};
  runCapture({"xdotool", "mousemove", "5", "900"});  // away from the panel
  ASSERT_TRUE(startProgram(program, env)) << "the main window did not appear";

  // "发现【lanzhou-toolbox】有新版本:1.0.2.0 …" → OK: the program quits into the updater.
  ASSERT_TRUE(answerQuestion([&] { return std::vector<int>{first.pid}; }, 60'000))
      << "no update question; windows: " << windowList() << "config.ini: " << test::readFile(root / "run/config.ini");
  EXPECT_EQ(waitForExit(first, 30'000), 0);
  const std::string config = test::readFile(root / "run" / "config.ini");
  EXPECT_NE(config.find("num=1.0.2.0"), std::string::npos) << config;

  // The updater downloads, checks and replaces the program, then asks to start it → OK.
  const fs::path updater = root / "run" / "file" / "更新.exe";
  ASSERT_TRUE(answerQuestion([&] { return processesRunning(updater); }, 90'000)) << "no completion question";
  EXPECT_EQ(test::readFile(program), test::readFile(release));
  EXPECT_FALSE(fs::exists(root / "run" / "aa"));

  // The new program runs, with its main window.
  int newProgram = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto running = processesRunning(program);
        newProgram = running.empty() ? 0 : running.front();
        return newProgram != 0 && !windowOf(newProgram, "岚舟文件工具箱*").empty();
      },
      60'000))
      << "the new program did not start";
  EXPECT_TRUE(waitUntil([&] { return processesRunning(updater).empty(); }, 30'000)) << "the updater did not end";
}

}  // namespace
}  // namespace lz
