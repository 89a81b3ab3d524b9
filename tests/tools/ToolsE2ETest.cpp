// The tool buttons and keys of the real panel under X, with real key and pointer events.
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/DesktopSession.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

const std::string kQqMessage = "这个功能必须启动QQ,请先运行QQ!";

bool packed(const std::string& archive) {
  std::stringstream list(LZ_PACKED_ARCHIVES);
  for (std::string item; std::getline(list, item, ',');)
    if (item == archive) return true;
  return false;
}

std::vector<unsigned long> visibleWindows(const std::vector<std::string>& search) {
  std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
  argv.insert(argv.end(), search.begin(), search.end());
  std::stringstream out(lz::testing::runCapture(argv));
  std::vector<unsigned long> ids;
  for (std::string line; std::getline(out, line);)
    if (!line.empty()) ids.push_back(std::stoul(line));
  return ids;
}

class ToolsE2E : public SessionTest {
 protected:
  // Processes of this run folder's tools whose program file is called `exe`.
  std::vector<pid_t> toolPids(const std::string& exe) {
    std::vector<pid_t> pids;
    for (pid_t pid : session.toolProcesses()) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() == exe) pids.push_back(pid);
    }
    return pids;
  }
  // The one running copy of `exe` once it shows a window, else 0.
  pid_t shownTool(const std::string& exe) {
    const auto pids = toolPids(exe);
    if (pids.size() != 1 || visibleWindows({"--pid", std::to_string(pids.front())}).empty()) return 0;
    return pids.front();
  }
  pid_t focusedPid() {
    const std::string pid = lz::testing::runCapture({"xdotool", "getwindowfocus", "getwindowpid"});
    return pid.empty() ? 0 : static_cast<pid_t>(std::atol(pid.c_str()));
  }
  // The stand-in takes the screenshot tool's place, so the panel unpacks no tool there.
  void installStandIn() {
    const fs::path target = session.runDir() / "file/doziz/doziz.exe";
    fs::create_directories(target.parent_path());
    fs::copy_file(LZ_STANDIN_TOOL, target);
    fs::permissions(target, fs::perms(0755));
  }
  int logged(const std::string& what) {
    std::ifstream in(session.runDir() / "file/doziz/stand-in.log");
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.starts_with(what + " ");
    return count;
  }
  std::string standInLog() {
    std::ifstream in(session.runDir() / "file/doziz/stand-in.log");
    std::stringstream all;
    all << in.rdbuf();
    return "stand-in log:\n" + all.str();
  }
  bool overlayShown() { return !visibleWindows({"--name", "^lz-stand-in-overlay$"}).empty(); }
  ::testing::AssertionResult answer(const std::string& box, const std::string& button, const std::string& english) {
    if (auto shown = session.waitMessageBox(box); !shown) return shown;
    const auto xid = session.messageBox(box)->xid;
    return session.clickButton(session.find(button).empty() ? english : button, xid);
  }
};

TEST_F(ToolsE2E, AFirstStartDeploysTheCarriedToolsAndTheQqButtonsNeedQq) {
  ASSERT_TRUE(session.start());
  for (const char* file : {"file/db.edb", "file/cx.edb", "file/更新.exe", "file/clock.wav"})
    EXPECT_TRUE(fs::exists(session.runDir() / file)) << file;
  const std::pair<const char*, const char*> tools[] = {{"doziz.zip", "file/doziz/doziz.exe"},
                                                       {"resizer.zip", "file/resizer/resizer.exe"},
                                                       {"Tabvelo.zip", "file/Tabvelo.exe"},
                                                       {"dedud.zip", "file/dedud/dedud.exe"},
                                                       {"Everything.zip", "file/Everything/Everything.exe"}};
  for (const auto& [archive, testFile] : tools) {
    EXPECT_EQ(fs::exists(session.runDir() / testFile), packed(archive)) << testFile;
    EXPECT_FALSE(fs::exists(session.runDir() / "file" / archive)) << archive;
  }

  ASSERT_TRUE(session.clickControl("QqRecordButton"));
  ASSERT_TRUE(session.waitMessageBox(kQqMessage));
  EXPECT_TRUE(session.panelShown());
  ASSERT_TRUE(answer(kQqMessage, "确定", "OK"));
  ASSERT_TRUE(session.waitNoMessageBox(kQqMessage));
}

// F2 and the button start the tool with the request on its command line (a real tool hands it
// to its running copy); no key is pressed for it.
TEST_F(ToolsE2E, F2AndTheButtonStartTheScreenshotToolWithItsRequest) {
  installStandIn();
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.waitFor("the panel to start the tool", [&] { return logged("started") == 1; }));
  for (pid_t pid : session.toolProcesses()) kill(pid, SIGTERM);
  ASSERT_TRUE(session.waitFor("the tool to end", [&] { return session.toolProcesses().empty(); }));

  session.key("F2");
  ASSERT_TRUE(session.waitFor("the tool's overlay after F2", [&] { return overlayShown(); })) << standInLog();
  EXPECT_EQ(logged("started --snip"), 1);
  session.key("Escape");
  ASSERT_TRUE(session.waitFor("the overlay to close on Esc", [&] { return !overlayShown(); }));

  // The panel made way for the capture; its show key brings it back.
  session.key("ctrl+alt+k");
  ASSERT_TRUE(session.waitPanelShown(true));
  ASSERT_TRUE(session.clickControl("ScreenshotButton"));
  ASSERT_TRUE(session.waitFor("the overlay after the button", [&] { return overlayShown(); }));
  EXPECT_EQ(logged("started --snip"), 2);
  session.key("Escape");
  ASSERT_TRUE(session.waitFor("the overlay to close", [&] { return !overlayShown(); }));
}

TEST_F(ToolsE2E, QuittingEndsTheToolsThePanelStarted) {
  installStandIn();
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.waitFor("the panel to start the tool", [&] { return !session.toolProcesses().empty(); }));
  ASSERT_TRUE(session.clickControl("CloseIcon"));
  ASSERT_TRUE(answer("确定要关闭软件？", "确定", "OK"));
  ASSERT_TRUE(session.waitForExit());
  EXPECT_TRUE(session.waitFor(
      "the tool to be ended by the panel's clean-up", [&] { return session.toolProcesses().empty(); }, kWaitMs, false));
}

// The packed screenshot tool itself, as a person uses it. The build must carry it: without
// apps/screenshot (target doziz) there is nothing to test, and that is a failure, not a skip.
TEST_F(ToolsE2E, F2ShowsThePackedScreenshotToolsOverlayAndEscClosesIt) {
  ASSERT_TRUE(packed("doziz.zip")) << "this build's panel carries no doziz.zip: the target doziz (apps/screenshot) "
                                      "is not part of the build, so F2 cannot be tested with the real tool";
  ASSERT_TRUE(session.start());
  pid_t doziz = 0;
  ASSERT_TRUE(session.waitFor("the panel to start doziz.exe", [&] {
    for (pid_t pid : session.toolProcesses())
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() == "doziz.exe") doziz = pid;
    return doziz != 0;
  }));
  const auto before = visibleWindows({"--pid", std::to_string(doziz)});
  auto overlay = [&] { return visibleWindows({"--pid", std::to_string(doziz)}).size() > before.size(); };
  // The running copy receives the request through its channel: no second copy, no lost press.
  session.key("F2");
  ASSERT_TRUE(session.waitFor("the screenshot overlay", overlay)) << session.describe();
  session.key("Escape");
  ASSERT_TRUE(session.waitFor("the overlay to close on Esc", [&] { return !overlay(); }));
}

// Every F4 starts the search tool; the second copy hands over to the first, which comes forward.
TEST_F(ToolsE2E, F4OpensTheSearchToolAndTheNextF4BringsItForward) {
  ASSERT_TRUE(packed("Everything.zip")) << "this build's panel carries no Everything.zip (apps/finder)";
  ASSERT_TRUE(session.start());
  session.key("F4");
  pid_t finder = 0;
  ASSERT_TRUE(session.waitFor("the search tool's window after F4", [&] {
    return (finder = shownTool("Everything.exe"));
  })) << session.describe();

  session.key("ctrl+alt+k");
  ASSERT_TRUE(session.waitPanelShown(true));
  ASSERT_TRUE(session.clickControl("WebSearchEdit"));  // the keyboard goes to the panel
  ASSERT_TRUE(session.waitFor("the panel to have the keyboard", [&] { return focusedPid() != finder; }));
  session.key("F4");
  ASSERT_TRUE(session.waitFor("the search tool to come forward", [&] { return focusedPid() == finder; }));
  ASSERT_TRUE(session.waitFor("one running copy", [&] { return toolPids("Everything.exe").size() == 1; }));
  EXPECT_EQ(toolPids("Everything.exe").front(), finder);
}

// The built-in row of the tools tab starts the picture resizer.
TEST_F(ToolsE2E, TheResizerRowStartsThePictureResizer) {
  ASSERT_TRUE(packed("resizer.zip")) << "this build's panel carries no resizer.zip (apps/resizer)";
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(
      session.waitFor("the built-in row", [&] { return session.row("ItemList", "*图片尺寸改变器").has_value(); }));
  ASSERT_TRUE(session.doubleClickRow("ItemList", "*图片尺寸改变器"));
  ASSERT_TRUE(session.waitFor("the resizer's window", [&] { return shownTool("resizer.exe") != 0; }))
      << session.describe();
}

}  // namespace
}  // namespace lz::e2e
