// Keys and saves that must do what they say, through the real program with real input: Enter
// in the shutdown window sets the typed time, Escape in the final countdown cancels it
// wholly, a memo save that cannot be kept says so, and a memo armed for the present minute
// rings at once.
//
// The time of day the program sees comes from a clock file (LZ_TEST_CLOCK_FILE).
#include "e2e/DesktopSession.h"
#include "e2e/PanelSteps.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

constexpr const char* kAlarmMessage = "闹铃响了！点击确定关闭";

class SafeAnswersE2E : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    clockFile = session.root() / "clock";
    session.setEnvironment("LZ_TEST_CLOCK_FILE", clockFile.string());
  }
  void setClock(const std::string& moment) { setProgramClock(clockFile, moment); }
  ::testing::AssertionResult windowActive(const std::string& name) {
    return session.waitFor(name + " to be active", [&] {
      const auto w = session.window(name);
      return w && w->active;
    });
  }
  ::testing::AssertionResult countdownLabelShown(bool shown) {
    return session.waitFor(std::string("the panel's 后关机 label ") + (shown ? "shown" : "hidden"), [&] {
      const auto label = session.widget("ShutdownCountdownLabel");
      return label && label->visible == shown;
    });
  }
  // The memo editor in new mode, from the memo list's menu.
  ::testing::AssertionResult openNewMemo() {
    if (auto shown = tabShows(session, "备忘录", "MemoList"); !shown) return shown;
    if (auto clicked = session.clickViewportAt("MemoList", 0.5, 0.8, 3); !clicked) return clicked;
    if (auto chosen = session.chooseMenuItem("添加备忘录(&N)"); !chosen) return chosen;
    return session.waitWindow("MemoWindow");
  }
  ::testing::AssertionResult typeTitleAndSave(const std::string& title) {
    if (auto typed = session.typeInto("MemoTitleEdit", title); !typed) return typed;
    return session.clickControl("MemoSaveButton");
  }
  ::testing::AssertionResult dismiss(const std::string& message) {
    if (auto shown = session.waitMessageBox(message); !shown) return shown;
    if (auto clicked = session.clickButton("确定", session.messageBox(message)->xid); !clicked) return clicked;
    return session.waitNoMessageBox(message);
  }

  // A visible window of the panel's process with this title (the id xdotool gives), or "".
  std::string panelWindowTitled(const std::string& title) {
    for (pid_t pid : lz::testing::processesRunningFrom(session.root())) {
      std::error_code ec;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename() != "lanzhou-toolbox") continue;
      if (std::string window = visibleWindowOf(pid, title); !window.empty()) return window;
    }
    return {};
  }

  fs::path clockFile;
};

TEST_F(SafeAnswersE2E, EnterSetsTheTypedTimeAndEscapeInTheCountdownCancelsIt) {
  setClock("2026-03-05 14:20:00");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.typeInto("ShutdownHourEdit", "15"));
  ASSERT_TRUE(session.typeInto("ShutdownMinuteEdit", "0"));
  ASSERT_TRUE(session.typeInto("ShutdownSecondEdit", "0"));
  session.key("Return");
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow"));
  ASSERT_TRUE(countdownLabelShown(true));
  EXPECT_EQ(session.text("ShutdownButton"), "定");

  // Pending: the window opens with 取消定时 as its first button; Enter after a new time sets
  // that time, it does not cancel.
  ASSERT_TRUE(session.clickControl("ShutdownCountdownLabel"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.typeInto("ShutdownMinuteEdit", "30"));
  ASSERT_TRUE(session.typeInto("ShutdownHourEdit", "14"));
  session.key("Return");
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow"));
  ASSERT_TRUE(countdownLabelShown(true));
  ASSERT_TRUE(session.waitFor("the new time's countdown",
                              [&] { return session.text("ShutdownCountdownLabel").starts_with("9分"); }));
  EXPECT_EQ(session.text("ShutdownButton"), "定");

  // The target comes; Escape in the last window is 取消.
  setClock("2026-03-05 14:29:58");
  ASSERT_TRUE(session.waitWindow("CountdownWindow"));
  ASSERT_TRUE(windowActive("CountdownWindow"));
  session.key("Escape");
  ASSERT_TRUE(session.waitNoWindow("CountdownWindow"));
  ASSERT_TRUE(countdownLabelShown(false));
  EXPECT_EQ(session.text("ShutdownButton"), "关");

  // The window starts afresh: the present time, no remaining time.
  setClock("2026-03-05 14:41:07");
  ASSERT_TRUE(session.waitFor("the clock to move on",
                              [&] { return session.text("HeaderLabel").find("14时41分") != std::string::npos; }));
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  EXPECT_EQ(session.text("ShutdownMinuteEdit"), "41");
  const auto remain = session.widget("ShutdownRemainLabel");
  ASSERT_TRUE(remain);
  EXPECT_FALSE(remain->visible);
  EXPECT_TRUE(session.staysFalse([&] { return !session.running(); }, 12000)) << session.endState();
  for (const auto& launch : session.launches())
    EXPECT_TRUE(launch[0] != "systemctl" && launch[0] != "shutdown") << "the machine was asked to power off";
}

TEST_F(SafeAnswersE2E, AMemoArmedForThePresentMinuteRingsRightAfterItsSave) {
  setClock("2026-03-05 14:30:01");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(openNewMemo());  // armed for the present minute, as a new memo is
  ASSERT_TRUE(typeTitleAndSave("now"));
  ASSERT_TRUE(dismiss("保存成功！"));
  ASSERT_TRUE(session.waitMessageBox(kAlarmMessage));
  EXPECT_NE(session.text("HeaderLabel").find("14时30分"), std::string::npos)
      << "it rang only at the next minute: " << session.text("HeaderLabel");
}

// The memo table cannot be opened (its file is a folder): the program says so once, and a
// memo saved afterwards is reported as not saved and stays in its window.
TEST_F(SafeAnswersE2E, ASaveAfterTheMemoTableFailedToOpenSaysItFailed) {
  session.createFolder("run/file/db.edb");
  ASSERT_TRUE(session.launch());
  // The box comes during the start, before the program answers the probe: found and answered
  // on the X server (Return is its OK; a key that comes while the box is still being set up
  // is lost, so it is pressed again while the box stays).
  std::string box;
  ASSERT_TRUE(session.waitFor(
      "the table's failure to be told", [&] { return !(box = panelWindowTitled("信息：")).empty(); }, kStartMs));
  for (int attempt = 0; attempt < 10 && !panelWindowTitled("信息：").empty(); ++attempt) {
    lz::testing::runCapture({"xdotool", "windowfocus", "--sync", box});
    lz::testing::runCapture({"xdotool", "key", "Return"});
    lz::testing::waitUntil([&] { return panelWindowTitled("信息：").empty(); }, 3000);
  }
  ASSERT_TRUE(session.waitFor(
      "the panel to come up", [&] { return session.windowMapped() && session.panelShown(); }, kStartMs));
  ASSERT_TRUE(openNewMemo());
  ASSERT_TRUE(typeTitleAndSave("kept"));
  ASSERT_TRUE(dismiss("保存失败！"));
  EXPECT_FALSE(session.messageBox("保存成功！"));
  ASSERT_TRUE(session.window("MemoWindow")) << "the editor closed with the text";
  EXPECT_EQ(session.text("MemoTitleEdit"), "kept");
  EXPECT_TRUE(fs::is_directory(session.runDir() / "file" / "db.edb"));
}

}  // namespace
}  // namespace lz::e2e
