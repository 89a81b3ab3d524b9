/*
 * Tests Panel, which hides, docks and shows the main window, saves its geometry to an ini file,
 * reacts to global mouse presses and tray events, and works with AutoHide holds. FakePanelWindow
 * keeps the frame and flags in public fields the tests set and read; FakeUi records waits and
 * messages and hands out queued answers. The fixture builds a scratch folder named after the
 * process id, and the panel's callbacks count tray menus and keep the last pin presentation. The
 * last test exercises AutoHide on its own with nested, moved, repeated and deferred releases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fake/FakeUi.h"
#include "settings/IniFile.h"
#include "shell/DialogGuard.h"
#include "shell/Panel.h"

namespace lz {
namespace {
namespace fs = std::filesystem;

class FakePanelWindow : public PanelWindow {
 public:
  Rect rect{100, 50, 441, 500};
  bool shown = true;
  bool minimised = false;
  bool timerRunning = true;

  Rect frame() const override { return rect; }
  void moveTo(int left, int top) override { rect.x = left, rect.y = top; }
  // A minimised window reports not shown even when shown is still true.
  bool isShown() const override { return shown && !minimised; }
  void setShown(bool s) override { shown = s; }
  bool isMinimised() const override { return minimised; }
  void showNormal() override { shown = true, minimised = false; }
  void minimise() override { shown = false, minimised = true; }
  void setWindowTimerRunning(bool running) override { timerRunning = running; }
  // The own-window rectangle is half-open: its right and bottom edges are outside it.
  bool isProgramWindowAt(int x, int y) const override {
    return ownWindow.x <= x && x < ownWindow.x + ownWindow.width && ownWindow.y <= y &&
           y < ownWindow.y + ownWindow.height;
  }
  Rect ownWindow{0, 0, 0, 0};  // another window of the program
};

class PanelTest : public ::testing::Test {
 protected:
  PanelTest()
      : dir(fs::temp_directory_path() / ("lz-panel-" + std::to_string(getpid()))),
        ini((fs::create_directories(dir), dir / "config.ini")),
        panel(window, ui, ini, {[this] { ++trayMenus; }, [this](const PinPresentation& p) { pin = p; }}) {}
  ~PanelTest() override { fs::remove_all(dir); }

  fs::path dir;
  FakePanelWindow window;
  FakeUi ui;
  IniFile ini;
  int trayMenus = 0;
  PinPresentation pin;
  Panel panel;
};

TEST_F(PanelTest, HidingDocksAtTheTopOrLeftEdgeAndShowingRestores) {
  panel.saveGeometry();
  panel.hideMainWindow();
  // Docking upward puts the top at -492, so 8 of the 500 rows stay on screen; the window timer
  // stops while hidden and runs again on showing.
  EXPECT_EQ(window.rect.y, -492);
  EXPECT_FALSE(window.shown);
  EXPECT_FALSE(window.timerRunning);
  panel.showMainWindow();
  EXPECT_EQ(window.rect.y, 50);
  EXPECT_TRUE(window.timerRunning);

  // At the left edge only the left moves; showing brings back the last visible left edge.
  window.rect = {0, 120, 441, 500};
  panel.saveGeometry();
  panel.hideMainWindow();
  // 8 - 441 leaves 8 of the 441 columns on screen.
  EXPECT_EQ(window.rect.x, 8 - 441);
  panel.showMainWindow();
  EXPECT_EQ(window.rect.x, 0);
  EXPECT_EQ(window.rect.y, 120);
}

TEST_F(PanelTest, GeometryIsSavedWithTopAtLeast8AndNotWhileMinimised) {
  window.rect = {30, -20, 500, 600};
  panel.saveGeometry();
  // The top of -20 is saved as 8, the floor, while the width is saved unchanged.
  EXPECT_EQ(ini.readSetting("size", "top"), "8");
  EXPECT_EQ(ini.readSetting("size", "width"), "500");
  window.minimised = true;
  window.rect.x = 999;
  // While minimised the save is skipped, so the stored left stays 30 rather than 999.
  panel.saveGeometry();
  EXPECT_EQ(ini.readSetting("size", "left"), "30");
}

TEST_F(PanelTest, MouseWatchRules) {
  struct Case {
    const char* what;
    int code, x, y;
    bool pinned, leftClickHides, hides;
  };
  // The fake frame is at (100, 50) and 441 by 500, so x 50 lies outside it, while x 541 and y 550
  // lie just past its right and bottom edges yet do not hide on a right press. A middle press
  // inside hides because it toggles, and nothing hides while pinned.
  const Case cases[] = {
      {"left outside", kMouseLeft, 50, 60, false, true, true},
      {"left outside after a tray event", kMouseLeft, 50, 60, false, false, false},
      {"right outside", kMouseRight, 50, 60, false, false, true},
      {"right on the right border", kMouseRight, 541, 60, false, true, false},
      {"right on the bottom border", kMouseRight, 200, 550, false, true, false},
      {"right inside", kMouseRight, 200, 60, false, true, false},
      {"middle inside", kMouseMiddle, 200, 60, false, true, true},
      {"right outside while pinned", kMouseRight, 50, 60, true, true, false},
      {"middle while pinned", kMouseMiddle, 200, 60, true, true, false},
  };
  for (const Case& c : cases) {
    // A fresh Panel per case keeps an earlier tray event or pin from carrying over; the window is
    // reset after the tray event so that only this press decides whether it is shown.
    Panel fresh(window, ui, ini, {});
    if (!c.leftClickHides) fresh.onTrayEvent(TrayActivation::DoubleClick);
    window = FakePanelWindow{};
    fresh.autoHide().setPinned(c.pinned);
    // The 1 marks a press.
    fresh.onMouseButton(c.code, 1, c.x, c.y);
    EXPECT_EQ(!window.shown, c.hides) << c.what;
  }
  // A press in another window of the program is not a press elsewhere.
  window = FakePanelWindow{};
  // The program window covering (50, 60) makes this right press count as a press inside the
  // program.
  window.ownWindow = {0, 0, 90, 90};
  panel.onMouseButton(kMouseRight, 1, 50, 60);
  EXPECT_TRUE(window.shown);
  // The middle button toggles.
  panel.autoHide().setPinned(false);
  window = FakePanelWindow{};
  panel.onMouseButton(kMouseMiddle, 1, 0, 0);
  EXPECT_FALSE(window.shown);
  panel.onMouseButton(kMouseMiddle, 1, 0, 0);
  EXPECT_TRUE(window.shown);
  panel.onMouseButton(kMouseMiddle, 0, 0, 0);  // releases do nothing
  EXPECT_TRUE(window.shown);
}

TEST_F(PanelTest, TrayEventsStopLeftClickHidingAndHoldAutoHideOnlyWhileTheyRun) {
  window.shown = false;
  bool heldDuringWait = false;
  ui.onWait = [&] { heldDuringWait = !panel.autoHide().enabled(); };
  // A Context event asks for the tray menu once, turns off hiding on left presses, and waits 200
  // ms with auto-hide held only during the wait.
  panel.onTrayEvent(TrayActivation::Context);
  EXPECT_EQ(trayMenus, 1);
  EXPECT_FALSE(panel.leftClickHides());
  EXPECT_EQ(ui.waitedMs, 200);
  EXPECT_TRUE(heldDuringWait);
  EXPECT_TRUE(panel.autoHide().enabled());
  // A box still open when the tray event ends keeps the panel held.
  {
    // The guard holds auto-hide for its scope, so the tray event ending does not switch auto-hide
    // back on until the box closes.
    DialogGuard box(panel.autoHide());
    panel.onTrayEvent(TrayActivation::Click);
    EXPECT_FALSE(panel.autoHide().enabled());
  }
  EXPECT_TRUE(panel.autoHide().enabled());
  panel.showMainWindow();  // "弹出窗口"
  EXPECT_TRUE(window.shown);
  // (0, 0) is outside the window: after a tray event a left press there no longer hides, but a
  // right press still does.
  panel.onMouseButton(kMouseLeft, 1, 0, 0);
  EXPECT_TRUE(window.shown);
  panel.onMouseButton(kMouseRight, 1, 0, 0);
  EXPECT_FALSE(window.shown);
}

TEST_F(PanelTest, PinAndQuitQuestion) {
  // Unpinned, the balloon is empty and auto-hide is back on after the cancelled question; after
  // togglePin the balloon shows the unpin caption and auto-hide stays off while pinned.
  for (bool pinned : {false, true}) {
    if (pinned) panel.togglePin();
    EXPECT_EQ(pin.balloon, pinned ? "取消固定到桌面" : "");
    // The queued answer is used by the question box, and Cancel makes confirmQuit return false.
    ui.messageAnswers.push_back(kAnswerCancel);
    EXPECT_FALSE(panel.confirmQuit());
    EXPECT_EQ(ui.messages().back(), "确定要关闭软件？");
    EXPECT_EQ(panel.autoHide().enabled(), !pinned);
  }
  EXPECT_FALSE(pin.hideItemEnabled);
  EXPECT_EQ(pin.itemCaption, "取消固定到桌面");
  panel.togglePin();
  EXPECT_EQ(pin.itemCaption, "固定到桌面");
  EXPECT_TRUE(pin.hideItemEnabled);
  ui.messageAnswers.push_back(kAnswerOk);
  EXPECT_TRUE(panel.confirmQuit());
  // Hiding does nothing while pinned.
  panel.togglePin();
  panel.hideMainWindow();
  EXPECT_TRUE(window.shown);
}

TEST_F(PanelTest, ShowingAfterAnUnsavedHideBringsBackTheLastVisiblePosition) {
  // Hidden before the first save: nothing in config.ini yet.
  window.rect = {300, 200, 441, 500};
  panel.hideMainWindow();
  panel.showMainWindow();
  // With nothing saved yet, showing uses the position the window had when it was hidden.
  EXPECT_EQ(window.rect.y, 200);
  // config.ini cannot be written: the stale or missing value must not leave a strip.
  ini.writeSetting("size", "top", "40");
  // With the folder read-only, writing config.ini fails, so the stale top of 40 must not be used
  // when showing.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  window.rect = {0, 260, 441, 500};
  panel.saveGeometry();
  panel.hideMainWindow();
  panel.showMainWindow();
  // Permissions are restored before a possible skip so the fixture can still remove the folder.
  fs::permissions(dir, fs::perms::owner_all);
  // Root ignores the permission bits, so the write would succeed and the case would prove nothing.
  if (getuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  EXPECT_EQ(window.rect.x, 0);
  EXPECT_EQ(window.rect.y, 260);
}

TEST(AutoHide, HoldsCountAndRestoreOnEveryPath) {
  AutoHide autoHide;
  std::vector<bool> topmost;
  autoHide.setTopmostSwitch([&](bool on) { topmost.push_back(on); });
  auto openDialog = [&](bool returnEarly) {
    // A Drop guard turns always-on-top off when it starts and back on when it ends, giving one
    // false, true pair per dialog; the early return shows the release also runs on that path.
    DialogGuard guard(autoHide, AutoHide::OnTop::Drop);
    EXPECT_FALSE(autoHide.enabled());
    if (returnEarly) return;
  };
  openDialog(true);
  EXPECT_TRUE(autoHide.enabled());
  autoHide.setPinned(true);
  openDialog(false);
  // After the guard ends auto-hide stays off because pinning keeps it off.
  EXPECT_FALSE(autoHide.enabled());  // still pinned
  EXPECT_EQ(topmost, (std::vector<bool>{false, true, false, true}));
  autoHide.setPinned(false);
  topmost.clear();

  // A box over a box, and an alarm under a menu that closes first: auto-hide comes back only
  // with the last hold, and always-on-top only with the last hold that dropped it.
  auto outer = autoHide.hold(AutoHide::OnTop::Drop);
  {
    // A Keep hold blocks auto-hide but does not touch always-on-top.
    auto alarm = autoHide.hold(AutoHide::OnTop::Keep);
    auto inner = autoHide.hold(AutoHide::OnTop::Drop);
    inner.release();
    inner.release();  // a second release is harmless
    EXPECT_FALSE(autoHide.enabled());
  }
  EXPECT_FALSE(autoHide.enabled());
  // Moving a hold hands it over: the moved-from hold becomes inactive and the count stays at 1.
  AutoHide::Hold moved = std::move(outer);
  EXPECT_FALSE(outer.active());
  EXPECT_EQ(autoHide.holds(), 1);
  // Assigning an empty hold releases the last one, so auto-hide and always-on-top both come back.
  moved = AutoHide::Hold();
  EXPECT_TRUE(autoHide.enabled());
  // Only one false, true pair is recorded even though two holds dropped always-on-top, because the
  // drop while it was already off records nothing.
  EXPECT_EQ(topmost, (std::vector<bool>{false, true}));

  // With a deferral, the panel stays held until the deferred release runs.
  std::vector<std::function<void()>> pending;
  // Once a deferral is set, the guard's release is handed to it instead of running at once, so
  // auto-hide stays off until the stored function is called.
  autoHide.setReleaseDeferral([&](std::function<void()> release) { pending.push_back(std::move(release)); });
  { DialogGuard box(autoHide, AutoHide::OnTop::Drop); }
  EXPECT_FALSE(autoHide.enabled());
  ASSERT_EQ(pending.size(), 1u);
  pending.front()();
  EXPECT_TRUE(autoHide.enabled());
  // The first pair comes from the earlier outer hold and the second from the box, whose true
  // arrives only with the deferred release.
  EXPECT_EQ(topmost, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace lz
