// How the panel ends when it is not asked through its own menu: termination signals, a panel
// that is killed, and what the user copied last.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "e2e/PanelSteps.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string xdotoolOut(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out = lz::testing::runCapture(argv);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out.substr(0, out.find('\n'));
}

// Width and height of the PNG the clipboard offers; {-1, -1} when it offers none.
std::pair<int, int> clipboardPngSize() {
  int code = 0;
  const std::string png =
      lz::testing::runCapture({"timeout", "5", "xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, &code);
  if (code != 0 || png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {-1, -1};
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  return {be32(16), be32(20)};
}

class EndingE2E : public SessionTest {
 protected:
  // Both resident tools started by the panel are up.
  ::testing::AssertionResult toolsUp() {
    return session.waitFor("doziz and dedud to run", [&] { return session.toolProcesses().size() >= 2; });
  }
  ::testing::AssertionResult toolsGone(int ms) {
    return session.waitFor(
        "every tool to end", [&] { return session.toolProcesses().empty(); }, ms, false);
  }
};

// Ends in time on a busy machine under the sanitizers; on an idle one it takes well under 2 s.
constexpr int kEndMs = 10000;

TEST_F(EndingE2E, TerminationSignalsQuitAsTheMenuDoesAndTakeTheToolsAlong) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    DesktopSession run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.waitFor("doziz and dedud to run", [&] { return run.toolProcesses().size() >= 2; }));
    const std::string before = fileText(run.runDir() / "config.ini");
    ASSERT_FALSE(before.empty());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(run.pid(), signal), 0);
    ASSERT_TRUE(run.waitForExit(kEndMs)) << run.endState();
    EXPECT_EQ(run.exitCode(), 0) << run.endState();
    EXPECT_TRUE(run.waitFor(
        "every tool to end", [&] { return run.toolProcesses().empty(); }, kEndMs, false));
    std::printf(
        "[ time ] %s: panel and tools ended after %lld ms\n", strsignal(signal),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count()));
    // Nothing changed it, so the clean-up left it exactly as it was, and no half-written copy.
    EXPECT_EQ(fileText(run.runDir() / "config.ini"), before);
    for (const auto& entry : fs::directory_iterator(run.runDir()))
      EXPECT_EQ(entry.path().filename().string().find("config.ini."), std::string::npos) << entry.path();
  }
}

TEST_F(EndingE2E, ToolsEndWhenThePanelIsKilledButNotACopyTheUserStarted) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(toolsUp());
  // Another copy of the tool, laid out like a panel's but in another folder, started by the
  // user from a program the panel started (so it inherits the panel's environment).
  const fs::path own = session.createFolder("other/file/dedud") / "dedud.exe";
  fs::copy_file(session.runDir() / "file/dedud/dedud.exe", own);
  const fs::path runtime = session.createFolder("other/runtime");
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  auto mine = lz::testing::spawnProgram(
      {own.string()}, {"LZ_PANEL_PID=" + std::to_string(session.pid()), "XDG_RUNTIME_DIR=" + runtime.string(),
                       "ASAN_OPTIONS=detect_leaks=0", "QT_QPA_PLATFORM=xcb"});
  struct EndMine {
    lz::testing::Spawned& process;
    ~EndMine() { lz::testing::killProgram(process); }
  } endMine{mine};
  ASSERT_TRUE(
      session.waitFor("the user's copy to listen", [&] { return fs::exists(runtime / "lanzhou-dedud.socket"); }));

  ASSERT_EQ(kill(session.pid(), SIGKILL), 0);
  EXPECT_TRUE(session.waitFor(
      "the panel's tools to end", [&] { return session.toolProcesses() == std::vector<pid_t>{mine.pid}; }, kEndMs,
      false))
      << "still running: " << session.toolProcesses().size();
  EXPECT_TRUE(session.staysFalse([&] { return session.toolProcesses().empty(); }, 1000)) << "the user's copy ended";
}

TEST_F(EndingE2E, ACopiedCaptureOutlivesThePanelWithAClipboardManager) {
  const fs::path ready = session.root() / "keeper.ready";
  auto keeper = lz::testing::spawnProgram({LZ_CLIPBOARD_KEEPER, ready.string()}, {});
  struct EndKeeper {
    lz::testing::Spawned& process;
    ~EndKeeper() { lz::testing::killProgram(process); }
  } endKeeper{keeper};
  ASSERT_TRUE(lz::testing::waitUntil([&] { return fs::exists(ready); }, kWaitMs)) << "no clipboard manager";

  ASSERT_TRUE(session.start());
  ASSERT_TRUE(toolsUp());
  const std::string overlayTitle = "^doziz 截图$";
  ASSERT_TRUE(session.waitFor("the capture overlay", [&] {
    if (!xdotoolOut({"search", "--onlyvisible", "--name", overlayTitle}).empty()) return true;
    // The tool may still be taking its keys: ask again until the overlay shows.
    (void)session.clickControl("ScreenshotButton");
    return lz::testing::waitUntil(
        [&] {
          return !xdotoolOut({"search", "--onlyvisible", "--name", overlayTitle}).empty();
        },
        2000);
  }));
  const std::string overlay = xdotoolOut({"search", "--onlyvisible", "--name", overlayTitle});
  ASSERT_TRUE(
      session.waitFor("the overlay to have the keyboard", [&] { return xdotoolOut({"getwindowfocus"}) == overlay; }));
  session.drag({100, 100}, {260, 220});
  session.key("Return");
  ASSERT_TRUE(
      session.waitFor("the capture on the clipboard", [&] { return clipboardPngSize() == std::make_pair(160, 120); }));

  ASSERT_EQ(kill(session.pid(), SIGTERM), 0);
  ASSERT_TRUE(session.waitForExit(kEndMs)) << session.endState();
  ASSERT_TRUE(toolsGone(kEndMs));
  EXPECT_EQ(clipboardPngSize(), std::make_pair(160, 120)) << "the capture was lost with the tool";
}

}  // namespace
}  // namespace lz::e2e
