// The panel's troubles in ordinary use, each reproduced with real pointer and key events.
#include <cstdlib>
#include <ctime>

#include "e2e/PanelSteps.h"

namespace lz::e2e {
namespace {

constexpr const char* kQuitQuestion = "确定要关闭软件？";
constexpr const char* kPinTip = "固定到桌面";
constexpr const char* kUnpinTip = "取消固定到桌面";

class PanelE2E : public SessionTest {};

TEST_F(PanelE2E, UnpinningKeepsTheProgramRunning) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickControl("PinIcon"));
  ASSERT_TRUE(pinTipReads(session, kUnpinTip));
  ASSERT_TRUE(session.clickControl("PinIcon"));
  ASSERT_TRUE(pinTipReads(session, kPinTip)) << "unpinning with PinIcon";

  // The same through the item menu, whose pin item changes its caption each time.
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("ItemMenu.Pin"));
  ASSERT_TRUE(pinTipReads(session, kUnpinTip));
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("ItemMenu.Pin"));
  ASSERT_TRUE(pinTipReads(session, kPinTip)) << "unpinning with the item menu";
  EXPECT_TRUE(session.running()) << session.endState();
}

TEST_F(PanelE2E, ShutdownTimerWindowClosesAndATimerCanBeSet) {
  ASSERT_TRUE(session.start());
  // Closed with 取消定时 ...
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.clickControl("ShutdownCancelButton"));
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow")) << "closing with 取消定时";
  // ... with Esc ...
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.waitFor("the shutdown window to be active", [&] {
    const auto w = session.window("ShutdownWindow");
    return w && w->active;
  }));
  session.key("Escape");
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow")) << "closing with Esc";
  ASSERT_TRUE(session.panelShown());
  // ... and by setting a timer five hours ahead, which the countdown then shows.
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.typeInto("ShutdownHourEdit", "5"));
  ASSERT_TRUE(session.typeInto("ShutdownMinuteEdit", "0"));
  ASSERT_TRUE(session.typeInto("ShutdownSecondEdit", "0"));
  ASSERT_TRUE(session.clickControl("ShutdownSetButton"));
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow")) << "closing with 定时关机";
  ASSERT_TRUE(session.waitFor("the countdown on the panel", [&] {
    const auto label = session.widget("ShutdownCountdownLabel");
    return label && label->visible;
  }));
  // The countdown opens the window again, where the timer is cancelled.
  ASSERT_TRUE(session.clickControl("ShutdownCountdownLabel"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.clickControl("ShutdownCancelButton"));
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow"));
  ASSERT_TRUE(session.waitFor("the countdown to go", [&] {
    const auto label = session.widget("ShutdownCountdownLabel");
    return label && !label->visible;
  }));
  for (const auto& launch : session.launches())
    EXPECT_TRUE(launch[0] != "systemctl" && launch[0] != "shutdown") << "the machine was asked to power off";
}

TEST_F(PanelE2E, NewFolderTabOpensItsDocumentOnDoubleClick) {
  const fs::path folder = session.createFolder("home/docs");
  const fs::path document = session.createFile("home/docs/report.txt", "quarterly\n");
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(addFolderTab(session, folder, "docs"));
  ASSERT_TRUE(session.doubleClickRow("ItemList", "report.txt"));
  EXPECT_TRUE(session.waitLaunch("xdg-open", document.string()));
}

TEST_F(PanelE2E, ChoosingAMenuItemBelowThePanelKeepsItShown) {
  ASSERT_TRUE(session.start());
  // Opened at the bottom of the list, the menu reaches far below the panel. Each choice
  // switches the list's view, so every round can be told from the one before.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(openItemMenu(session, 0.1, 0.97));
    // Of the two view items, the one for the view not shown is enabled.
    auto item = session.menuItem("详细信息显示方式");
    ASSERT_TRUE(item.has_value());
    const bool toDetail = item->enabled;
    if (!toDetail) item = session.menuItem("图标显示方式");
    ASSERT_TRUE(item.has_value());
    ASSERT_GT(item->rect.y, session.panelGeometry().bottom()) << "the item must lie below the panel";
    ASSERT_TRUE(session.chooseMenuItem(item->text));
    ASSERT_TRUE(session.staysFalse([&] { return !session.panelShown(); }, 1500))
        << "the panel hid after \"" << item->text << "\" was chosen below it";
    const char* const shownView = toDetail ? "ItemListDetailView" : "ItemListIconView";
    ASSERT_TRUE(session.waitFor(std::string(shownView) + " to be shown", [&] {
      const auto view = session.widget(shownView);
      return view && view->visible;
    }));
  }
}

TEST_F(PanelE2E, ClosingAnAlarmOverTheQuitQuestionKeepsThePanel) {
  ASSERT_TRUE(session.start());
  // The alarm of a new memo is set one minute ahead (two when this minute is nearly over),
  // so it rings while the quit question waits.
  ASSERT_TRUE(session.waitFor(
      "a minute with room for the alarm",
      [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_min < 57;
      },
      200000));
  ASSERT_TRUE(session.clickTab("备忘录"));
  ASSERT_TRUE(session.clickViewportAt("MemoList", 0.5, 0.8, 3));
  ASSERT_TRUE(session.chooseMenuItem("添加备忘录(&N)"));
  ASSERT_TRUE(session.waitWindow("MemoWindow"));
  ASSERT_TRUE(session.clickControl("MemoTitleEdit"));
  ASSERT_TRUE(session.waitFocus("MemoTitleEdit"));
  ASSERT_TRUE(session.pasteText("闹钟"));
  ASSERT_TRUE(session.waitFor("the memo title", [&] { return session.text("MemoTitleEdit") == "闹钟"; }));

  const int minuteNow = std::stoi(session.text("AlarmMinuteCombo"));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int ahead = local.tm_sec < 35 ? 1 : 2;
  ASSERT_TRUE(session.clickControl("AlarmMinuteCombo"));
  ASSERT_TRUE(session.waitFor("the minute list to open", [&] { return !session.focus().get("popup").empty(); }));
  for (int i = 0; i < ahead; ++i) session.key("Down");
  session.key("Return");
  ASSERT_TRUE(session.waitFor("the alarm minute", [&] {
    const std::string minute = session.text("AlarmMinuteCombo");
    return !minute.empty() && std::stoi(minute) == minuteNow + ahead;
  }));
  ASSERT_TRUE(session.clickControl("MemoSaveButton"));
  ASSERT_TRUE(session.waitMessageBox("保存成功！"));
  const auto saved = session.messageBox("保存成功！");
  ASSERT_TRUE(session.clickButton("确定", saved->xid));
  ASSERT_TRUE(session.waitNoMessageBox("保存成功！"));
  // The editor is a window of its own: a click into it counts as a click beside the panel.
  if (!session.panelShown()) session.key("ctrl+alt+k");
  ASSERT_TRUE(session.waitPanelShown(true));

  ASSERT_TRUE(session.clickControl("CloseIcon"));
  ASSERT_TRUE(session.waitMessageBox(kQuitQuestion));
  ASSERT_TRUE(session.waitFor(
      "the alarm", [&] { return session.messageBox("闹铃响了！点击确定关闭").has_value(); },
      (ahead + 1) * 60000 + 10000));
  const auto alarm = session.messageBox("闹铃响了！点击确定关闭");
  ASSERT_TRUE(session.clickButton("确定", alarm->xid));
  ASSERT_TRUE(session.waitNoMessageBox("闹铃响了！点击确定关闭"));
  ASSERT_TRUE(session.messageBox(kQuitQuestion).has_value()) << "the quit question still waits";
  ASSERT_TRUE(session.panelShown());

  // A click on the desktop while the quit question waits must leave the panel alone.
  session.click(session.freeSpot());
  EXPECT_TRUE(session.staysFalse([&] { return !session.panelShown(); }, 1500))
      << "the panel hid while the quit question was open";
  const auto question = session.messageBox(kQuitQuestion);
  ASSERT_TRUE(question.has_value());
  ASSERT_TRUE(session.clickButton("取消", question->xid));
  ASSERT_TRUE(session.waitNoMessageBox(kQuitQuestion));
  EXPECT_TRUE(session.running());
}

TEST_F(PanelE2E, FirstRequestAfterMinimisingShowsThePanel) {
  // Only a window manager iconifies windows (and keeps WM_STATE true afterwards); "最小化"
  // itself withdraws the panel without asking anyone.
  if (!session.windowManagerRuns()) GTEST_SKIP() << "needs a window manager to iconify the panel";
  ASSERT_TRUE(session.start());
  const struct {
    const char* name;
    std::function<void()> request;
  } requests[] = {
      {"Ctrl+Alt+K", [&] { session.key("ctrl+alt+k"); }},
      {"F1", [&] { session.key("F1"); }},
      {"the middle button", [&] { session.middleClick(session.freeSpot()); }},
  };
  for (const auto& request : requests) {
    SCOPED_TRACE(request.name);
    // Right after a start the program may miss a first iconify; a person would minimise again.
    auto takenDown = [&] {
      const auto main = session.widget("MainWindow");
      return main && !main->visible && !session.windowState(main->xid).viewable;
    };
    for (int attempt = 0; attempt < 3 && !takenDown(); ++attempt) {
      session.iconifyFromOutside(session.mainWindowXid());
      session.waitFor("the program to take the panel down", takenDown, 5000);
    }
    ASSERT_TRUE(session.waitFor("the program to take the panel down", takenDown));
    request.request();
    ASSERT_TRUE(session.waitPanelShown(true, 8000)) << "the first " << request.name << " did not show the panel";
  }
}

TEST_F(PanelE2E, PanelComesBackWhenConfigCannotBeWritten) {
  // A folder in place of config.ini: nothing can be saved there, not even as root.
  session.createFolder("run/config.ini");
  ASSERT_TRUE(session.start());
  const Rect before = session.panelGeometry();
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false));
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(true));
  const Rect after = session.panelGeometry();
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y) << "the panel came back at " << after << ", it was at " << before;
  EXPECT_GE(after.y, 0);
}

TEST_F(PanelE2E, PanelHiddenRightAfterTheFirstStartComesBack) {
  // F1 the moment the window is up, before the panel's first half-second save.
  ASSERT_TRUE(session.launch());
  ASSERT_TRUE(session.waitFor(
      "the window to be mapped", [&] { return session.windowMapped(); }, kStartMs));
  session.key("F1");
  ASSERT_TRUE(session.waitFor("the probe", [&] { return session.probe("ping").ok(); }));
  ASSERT_TRUE(session.waitPanelShown(false));
  const Rect before{50, 50, 0, 0};  // where a first start puts the panel
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(true));
  const Rect after = session.panelGeometry();
  EXPECT_EQ(after.y, before.y) << "the panel came back at " << after << ", it was at y " << before.y;
  EXPECT_GE(after.y, 0);
}

TEST_F(PanelE2E, QuickClickOnPinIconDoesNotMoveThePanel) {
  if (!DesktopSession::windowManagerRuns()) GTEST_SKIP() << "window moves are the window manager's";
  ASSERT_TRUE(session.start());
  const Rect before = session.panelGeometry();
  const auto pin = session.widget("PinIcon");
  ASSERT_TRUE(pin.has_value());
  session.quickClick(pin->rect.centre());
  ASSERT_TRUE(pinTipReads(session, kUnpinTip));
  // The pointer goes on its way; a panel that follows it was being moved by the click.
  session.moveTo(session.freeSpot());
  EXPECT_TRUE(session.staysFalse([&] { return session.panelGeometry().x != before.x; }, 1500))
      << "the panel moved to " << session.panelGeometry() << " from " << before;
}

TEST_F(PanelE2E, WindowManagerCloseAsksTheQuitQuestion) {
  ASSERT_TRUE(session.start());
  session.closeFromWindowManager(session.mainWindowXid());
  ASSERT_TRUE(session.waitMessageBox(kQuitQuestion));
  ASSERT_TRUE(session.clickButton("取消", session.messageBox(kQuitQuestion)->xid));
  ASSERT_TRUE(session.waitNoMessageBox(kQuitQuestion));
  EXPECT_TRUE(session.panelShown()) << "the panel must stay after 取消";

  session.closeFromWindowManager(session.mainWindowXid());
  ASSERT_TRUE(session.waitMessageBox(kQuitQuestion));
  ASSERT_TRUE(session.clickButton("确定", session.messageBox(kQuitQuestion)->xid));
  ASSERT_TRUE(session.waitForExit()) << "the program did not end after 确定";
  EXPECT_EQ(session.exitCode(), 0);
}

TEST_F(PanelE2E, CapitalKReachesThePanelsTextBoxes) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickControl("WebSearchEdit"));
  ASSERT_TRUE(session.waitFocus("WebSearchEdit"));
  session.key("ctrl+a");
  session.typeAscii("xKy");
  EXPECT_TRUE(session.waitFor(
      "the web search box to read xKy", [&] { return session.text("WebSearchEdit") == "xKy"; }, 5000))
      << "it reads \"" << session.text("WebSearchEdit") << "\"";

  ASSERT_TRUE(session.clickTab("搜索"));
  ASSERT_TRUE(session.clickControl("SearchNameEdit"));
  ASSERT_TRUE(session.waitFocus("SearchNameEdit"));
  session.typeAscii("aKb");
  EXPECT_TRUE(session.waitFor(
      "the search name box to read aKb", [&] { return session.text("SearchNameEdit") == "aKb"; }, 5000))
      << "it reads \"" << session.text("SearchNameEdit") << "\"";
  EXPECT_TRUE(session.panelShown());
}

}  // namespace
}  // namespace lz::e2e
