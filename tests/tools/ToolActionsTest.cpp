/*
 * Tests the ToolActions screenshot, ocr, everything and qq actions together with a real Panel,
 * whose hide rules run against a fake window, and fakes for processes, messages and key presses.
 * Each test calls actions and then reads back what was started with which arguments, which
 * messages were shown, which keys were sent and whether the panel window stayed shown. A separate
 * test covers isProcessRunning's name matching, and the last test sends F3 through
 * HotkeyDispatcher while the panel is pinned.
 */
#include <gtest/gtest.h>

#include <map>

#include "../net/LocalServer.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeUi.h"
#include "settings/IniFile.h"
#include "shell/HotkeyDispatch.h"
#include "shell/Panel.h"
#include "tools/KeySender.h"
#include "tools/ToolActions.h"

namespace lz {
namespace {
namespace fs = std::filesystem;

class FakeKeySender : public KeySender {
 public:
  // Each pressKeys call appends its key list, in call order.
  std::vector<std::vector<int>> sent;
  void pressKeys(const std::vector<int>& keys) override { sent.push_back(keys); }
};

class FakePanelWindow : public PanelWindow {
 public:
  bool shown = true;
  Rect frame() const override { return {100, 50, 441, 500}; }
  void moveTo(int, int) override {}
  bool isShown() const override { return shown; }
  // shown is the only state. setShown, showNormal and minimise all write it, so a test can see
  // whether the panel hid.
  void setShown(bool s) override { shown = s; }
  bool isMinimised() const override { return false; }
  void showNormal() override { shown = true; }
  void minimise() override { shown = false; }
  void setWindowTimerRunning(bool) override {}
  bool isProgramWindowAt(int, int) const override { return false; }
};

// The actions with the real panel rules behind "hide", fake processes and a fake keyboard.
class ToolActionsTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: panel needs window, ui and ini, and actions
  // needs processes, keys and the panel's autoHide, all declared before them.
  ToolActionsTest()
      : ini(run / "config.ini"),
        panel(window, ui, ini, {[] {}, [](const PinPresentation&) {}}),
        actions(processes, ui, keys, panel.autoHide(), run.path(), [this] { panel.hideMainWindow(); }) {}

  // Writes a file at the tool's path so the action finds it present.
  void install(const char* relative) { test::writeFile(run / relative, "tool"); }

  test::TempDir run;
  FakePanelWindow window;
  FakeUi ui;
  IniFile ini;
  Panel panel;
  FakeProcesses processes;
  FakeKeySender keys;
  ToolActions actions;
};

TEST(IsProcessRunning, IgnoresCaseAndMatchesTheNameWithoutExe) {
  FakeProcesses processes;
  processes.running = {{1, "QQ"}, {2, "Doziz.EXE"}, {3, "bash"}};
  EXPECT_TRUE(isProcessRunning(processes, "qq.exe"));
  EXPECT_TRUE(isProcessRunning(processes, "doziz.exe"));
  EXPECT_FALSE(isProcessRunning(processes, "dedud.exe"));
  // Only a whole ".exe" suffix is dropped, so "qq.ex" does not match QQ.
  EXPECT_FALSE(isProcessRunning(processes, "qq.ex"));
  // Names must match in full: the prefix "ba" does not find bash.
  EXPECT_FALSE(isProcessRunning(processes, "ba"));
}

// Whether the tool runs or not, it is asked on its command line: a running copy gets the
// request through its single-instance channel. No key is pressed into whatever has the focus.
TEST_F(ToolActionsTest, ToolsAreStartedWithTheirRequestAndNoKeyIsPressed) {
  struct Case {
    const char* exe;
    const char* argument;
    void (ToolActions::*action)();
    std::vector<ProcessInfo> running;
  };
  for (const Case& c : {Case{"file/doziz/doziz.exe", "--snip", &ToolActions::screenshot, {}},
                        Case{"file/doziz/doziz.exe", "--snip", &ToolActions::screenshot, {{7, "doziz.exe"}}},
                        Case{"file/dedud/dedud.exe", "--select", &ToolActions::ocr, {}},
                        Case{"file/dedud/dedud.exe", "--select", &ToolActions::ocr, {{8, "dedud.exe"}}}}) {
    SCOPED_TRACE(std::string(c.argument) + (c.running.empty() ? " not running" : " running"));
    install(c.exe);
    // Reset so each case's started list holds only its own call.
    processes = {};
    processes.running = c.running;
    window.shown = true;
    (actions.*c.action)();
    // The request argument is passed whether or not a copy is already running, and a start happens
    // either way.
    EXPECT_EQ(processes.started, (std::vector<std::vector<std::string>>{{(run / c.exe).string(), c.argument}}));
    // No wait is made for the tool before the action returns.
    EXPECT_EQ(ui.waitedMs, 0);
    EXPECT_TRUE(keys.sent.empty());
    EXPECT_FALSE(window.shown) << "the panel makes way for the capture";
  }
}

TEST_F(ToolActionsTest, AMissingToolInAFolderThatCannotBeWrittenSaysSoAndWhere) {
  // "file" is not a folder, so nothing can ever be unpacked into it (a read-only folder is the
  // same for every user but root).
  test::writeFile(run / "file", "");
  window.shown = true;
  actions.screenshot();
  ASSERT_EQ(ui.messages().size(), 1u);
  // The message names the exact folder that cannot be written.
  EXPECT_EQ(ui.messages()[0], "程序文件夹不能写入，工具无法解压到：" + (run / "file").string());
  EXPECT_TRUE(processes.started.empty());
  EXPECT_TRUE(keys.sent.empty());
}

TEST_F(ToolActionsTest, AMissingToolIsReportedAndNothingStarts) {
  fs::create_directories(run / "file");  // writable: a restart would unpack the tools again
  actions.screenshot();
  actions.ocr();
  actions.everything();
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{kToolMissingMessage, kToolMissingMessage, kToolMissingMessage}));
  EXPECT_TRUE(processes.started.empty());
  EXPECT_TRUE(keys.sent.empty());
  // With the tool missing, the panel does not hide.
  EXPECT_TRUE(window.shown);
}

TEST_F(ToolActionsTest, EverythingStartsAtEveryPress) {
  install("file/Everything/Everything.exe");
  processes.running = {{3, "Everything.exe"}};
  actions.everything();
  actions.everything();
  // Even with Everything running, each press starts it again: two presses, two starts.
  EXPECT_EQ(processes.started.size(), 2u);
  EXPECT_TRUE(keys.sent.empty());
}

TEST_F(ToolActionsTest, QqButtonsNeedQqAndPressCtrlAltWithTheirKey) {
  // With QQ not running, only a message box appears.
  actions.qq(kQqRecordKey);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kQqMissingMessage});
  EXPECT_EQ(ui.shown.back().title, "提示");
  EXPECT_TRUE(keys.sent.empty());
  EXPECT_TRUE(window.shown) << "the panel stays for the message";
  EXPECT_TRUE(panel.autoHide().enabled()) << "the box's hold ended with it";

  processes.running = {{9, "QQ"}};  // capitals count
  actions.qq(kQqScreenshotKey);
  // The key list sent for the screenshot key: 17, 18 and then 'A', in that order.
  EXPECT_EQ(keys.sent, (std::vector<std::vector<int>>{{17, 18, 'A'}}));
  EXPECT_FALSE(window.shown);
}

TEST_F(ToolActionsTest, F3WhilePinnedKeepsThePanelAndStillRecognises) {
  install("file/dedud/dedud.exe");
  panel.togglePin();
  HotkeyDispatcher dispatcher([this](HotkeyAction action) {
    if (action == HotkeyAction::Ocr) actions.ocr();
  });
  // Any id works, as long as the registered F3 id and the incoming id agree.
  dispatcher.ids().f3 = 33004;
  dispatcher.onHotkey(33004, panel.autoHide().enabled(), true);
  // While pinned, the panel stays shown, yet the OCR tool is still started with --select.
  EXPECT_TRUE(window.shown);
  ASSERT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(processes.started[0].back(), "--select");
  EXPECT_TRUE(keys.sent.empty());
}

}  // namespace
}  // namespace lz
