#include "shell/Panel.h"

#include "platform/TextCodec.h"
#include "platform/Ui.h"
#include "settings/IniFile.h"
#include "settings/StartupSettings.h"
#include "shell/DialogGuard.h"

namespace lz {

bool isOutside(const Rect& frame, int x, int y) {
  return x > frame.x + frame.width || x < frame.x || y < frame.y || y > frame.y + frame.height;
}

Panel::Panel(PanelWindow& window, Ui& ui, IniFile& settings, Hooks hooks)
    : m_window(window), m_ui(ui), m_settings(settings), m_hooks(std::move(hooks)) {}

int Panel::shownCoordinate(const char* key, int lastVisible, int fallback) const {
  if (!m_lastSaveFailed) {
    const std::string saved = m_settings.readSetting("size", key);
    if (!saved.empty()) return static_cast<int>(textToInteger(saved));
  }
  return m_lastVisible ? lastVisible : fallback;
}

void Panel::rememberVisibleFrame() {
  if (m_window.isShown() && !m_window.isMinimised()) m_lastVisible = m_window.frame();
}

void Panel::showMainWindow() {
  const bool wasShown = m_window.isShown();
  m_window.showNormal();
  const Rect frame = m_window.frame();
  const Rect last = m_lastVisible.value_or(frame);
  const int top = shownCoordinate("top", last.y, frame.y);
  int left = frame.x;
  // After a hide at the left edge only an 8-pixel strip would show: bring back the left
  // edge the window had while it was last visible.
  if (m_hiddenAtLeftEdge) {
    left = shownCoordinate("left", last.x, frame.x);
    m_hiddenAtLeftEdge = false;
  }
  if (!wasShown || frame.x != left || frame.y != top) m_window.moveTo(left, top);
  m_window.setWindowTimerRunning(true);
}

void Panel::hideMainWindow() {
  if (!m_autoHide.enabled()) return;
  rememberVisibleFrame();
  m_window.setWindowTimerRunning(false);
  const Rect frame = m_window.frame();
  if (frame.x > 0) {
    m_window.moveTo(frame.x, kDockMargin - frame.height);
  } else {
    m_window.moveTo(kDockMargin - frame.width, frame.y);
    m_hiddenAtLeftEdge = true;
  }
  m_window.setShown(false);
}

void Panel::minimiseToTray() {
  rememberVisibleFrame();
  m_window.setWindowTimerRunning(false);
  m_window.minimise();
}

void Panel::togglePin() {
  const bool pinned = !m_autoHide.pinned();
  m_autoHide.setPinned(pinned);
  PinPresentation look;
  look.pinnedPicture = pinned;
  look.balloon = pinned ? "取消固定到桌面" : "固定到桌面";
  look.itemCaption = look.balloon;
  look.hideItemEnabled = !pinned;
  if (m_hooks.presentPin) m_hooks.presentPin(look);
}

bool Panel::confirmQuit() {
  DialogGuard guard(m_autoHide);
  return m_ui.messageBox("确定要关闭软件？", kDefaultMessageTitle, MessageButtons::OkCancel,
                         MessageIcon::Exclamation) == kAnswerOk;
}

void Panel::onTrayEvent(TrayActivation activation) {
  m_leftClickHides = false;
  // The click on the icon lies outside the panel: hold auto-hide until the mouse watch has
  // seen it, then leave auto-hide to whatever else holds it (a box opened from the menu).
  const AutoHide::Hold hold = m_autoHide.hold();
  switch (activation) {
    case TrayActivation::Click:
      showMainWindow();
      break;
    case TrayActivation::Context:
      if (m_hooks.popupTrayMenu) m_hooks.popupTrayMenu();
      break;
    case TrayActivation::DoubleClick:
      break;
  }
  m_ui.waitProcessingEvents(200);
}

void Panel::onMouseButton(int code, int state, int pointerX, int pointerY) {
  if (!m_autoHide.enabled()) return;
  const bool pressed = state == 1;
  // A press in one of the program's own windows is work the panel started, not a click
  // elsewhere: the memo editor or a box may lie beside or over the panel.
  if (pressed && m_window.isShown() && isOutside(m_window.frame(), pointerX, pointerY) &&
      !m_window.isProgramWindowAt(pointerX, pointerY)) {
    if (code == kMouseLeft && m_leftClickHides) hideMainWindow();
    if (code == kMouseRight) hideMainWindow();
  }
  m_ui.waitProcessingEvents(20);
  if (code == kMouseMiddle && pressed) {
    if (m_window.isShown())
      hideMainWindow();
    else
      showMainWindow();
  }
}

void Panel::onMinimisedFromOutside() {
  minimiseToTray();
}

void Panel::saveGeometry() {
  if (m_window.isMinimised()) return;
  rememberVisibleFrame();
  Rect frame = m_window.frame();
  frame.y = frame.y < 8 ? 8 : frame.y;
  if (m_lastSaved && *m_lastSaved == frame) return;
  m_lastSaveFailed = !lz::saveGeometry(m_settings, frame.x, frame.y, frame.width, frame.height);
  if (!m_lastSaveFailed) m_lastSaved = frame;
}

}  // namespace lz
