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
  std::vector<std::vector<int>> sent;
  void pressKeys(const std::vector<int>& keys) override { sent.push_back(keys); }
};

class FakePanelWindow : public PanelWindow {
 public:
  bool shown = true;
  Rect frame() const override { return {100, 50, 441, 500}; }
  void moveTo(int, int) override {}
  bool isShown() const override { return shown; }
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
  ToolActionsTest()
      : ini(run / "config.ini"),
        panel(window, ui, ini, {[] {}, [](const PinPresentation&) {}}),
        actions(
            processes, ui, keys, panel.autoHide(), run.path(), [this] { panel.hideMainWindow(); },
            [this](int pid) { return executables.count(pid) ? executables[pid] : fs::path(); }) {}

  void install(const char* relative) { test::writeFile(run / relative, "tool"); }
  // The tool's process appears while the action waits, as a started tool would.
  void startsWithin(const char* processName, const char* executable) {
    ui.onWait = [this, processName, executable] {
      processes.running.push_back({4242, processName});
      executables[4242] = run / executable;
    };
  }

  test::TempDir run;
  FakePanelWindow window;
  FakeUi ui;
  IniFile ini;
  Panel panel;
  FakeProcesses processes;
  std::map<int, fs::path> executables;
  FakeKeySender keys;
  ToolActions actions;
};

TEST(IsProcessRunning, IgnoresCaseAndMatchesTheNameWithoutExe) {
  FakeProcesses processes;
  processes.running = {{1, "QQ"}, {2, "Doziz.EXE"}, {3, "bash"}};
  EXPECT_TRUE(isProcessRunning(processes, "qq.exe"));
  EXPECT_TRUE(isProcessRunning(processes, "doziz.exe"));
  EXPECT_FALSE(isProcessRunning(processes, "dedud.exe"));
  EXPECT_FALSE(isProcessRunning(processes, "qq.ex"));
  EXPECT_FALSE(isProcessRunning(processes, "ba"));
}

TEST_F(ToolActionsTest, ARunningToolGetsItsKeysAtOnce) {
  install("file/doziz/doziz.exe");
  processes.running = {{7, "doziz.exe"}};
  executables[7] = run / "file/doziz/doziz.exe";
  actions.screenshot();
  EXPECT_TRUE(processes.started.empty());
  EXPECT_EQ(ui.waitedMs, 0);
  EXPECT_EQ(keys.sent, (std::vector<std::vector<int>>{{16, 74}}));
  EXPECT_FALSE(window.shown) << "the panel makes way for the capture";
}

TEST_F(ToolActionsTest, AToolThatIsNotRunningIsStartedAndGetsItsKeysAfterItsWait) {
  struct Case {
    const char* exe;
    const char* process;
    void (ToolActions::*action)();
    int waitMs;
    std::vector<int> keys;
  };
  for (const Case& c : {Case{"file/doziz/doziz.exe", "doziz.exe", &ToolActions::screenshot, 900, {16, 'J'}},
                        Case{"file/dedud/dedud.exe", "dedud.exe", &ToolActions::ocr, 800, {16, 'H'}}}) {
    SCOPED_TRACE(c.process);
    install(c.exe);
    processes = {};
    keys.sent.clear();
    ui.waitedMs = 0;
    startsWithin(c.process, c.exe);
    // The same tool of another copy of the panel is not ours to press keys to.
    processes.running.push_back({77, c.process});
    executables[77] = fs::path("/home/other/panel") / c.exe;
    (actions.*c.action)();
    ASSERT_EQ(processes.started.size(), 1u);
    EXPECT_EQ(processes.started[0], std::vector<std::string>{(run / c.exe).string()});
    EXPECT_EQ(ui.waitedMs, c.waitMs);
    EXPECT_EQ(keys.sent, std::vector<std::vector<int>>{c.keys});
  }
}

TEST_F(ToolActionsTest, AMissingToolInAFolderThatCannotBeWrittenSaysSoAndWhere) {
  // "file" is not a folder, so nothing can ever be unpacked into it (a read-only folder is the
  // same for every user but root).
  test::writeFile(run / "file", "");
  window.shown = true;
  actions.screenshot();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0], "程序文件夹不能写入，工具无法解压到：" + (run / "file").string());
  EXPECT_TRUE(processes.started.empty());
  EXPECT_TRUE(keys.sent.empty());
}

TEST_F(ToolActionsTest, NoKeysGoAstrayWhenTheToolDidNotStartOrIsMissing) {
  install("file/dedud/dedud.exe");
  actions.ocr();  // started, but it never shows up
  EXPECT_EQ(processes.started.size(), 1u);
  EXPECT_TRUE(keys.sent.empty());
  EXPECT_TRUE(ui.messages().empty());

  window.shown = true;
  actions.screenshot();  // not installed
  actions.everything();
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{kToolMissingMessage, kToolMissingMessage}));
  EXPECT_EQ(processes.started.size(), 1u);
  EXPECT_TRUE(keys.sent.empty());
  EXPECT_TRUE(window.shown);
}

TEST_F(ToolActionsTest, EverythingStartsAtEveryPress) {
  install("file/Everything/Everything.exe");
  processes.running = {{3, "Everything.exe"}};
  actions.everything();
  actions.everything();
  EXPECT_EQ(processes.started.size(), 2u);
  EXPECT_TRUE(keys.sent.empty());
}

TEST_F(ToolActionsTest, QqButtonsNeedQqAndPressCtrlAltWithTheirKey) {
  actions.qq(kQqRecordKey);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kQqMissingMessage});
  EXPECT_EQ(ui.shown.back().title, "提示");
  EXPECT_TRUE(keys.sent.empty());
  EXPECT_TRUE(window.shown) << "the panel stays for the message";
  EXPECT_TRUE(panel.autoHide().enabled()) << "the box's hold ended with it";

  processes.running = {{9, "QQ"}};  // capitals count
  actions.qq(kQqScreenshotKey);
  EXPECT_EQ(keys.sent, (std::vector<std::vector<int>>{{17, 18, 'A'}}));
  EXPECT_FALSE(window.shown);
}

TEST_F(ToolActionsTest, F3WhilePinnedKeepsThePanelAndStillRecognises) {
  install("file/dedud/dedud.exe");
  startsWithin("dedud.exe", "file/dedud/dedud.exe");
  panel.togglePin();
  HotkeyDispatcher dispatcher([this](HotkeyAction action) {
    if (action == HotkeyAction::Ocr) actions.ocr();
  });
  dispatcher.ids().f3 = 33004;
  dispatcher.onHotkey(33004, panel.autoHide().enabled(), true);
  EXPECT_TRUE(window.shown);
  EXPECT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(keys.sent, (std::vector<std::vector<int>>{{16, 'H'}}));
}

}  // namespace
}  // namespace lz
