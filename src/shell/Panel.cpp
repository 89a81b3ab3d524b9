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

Panel::Panel(AppState& state, PanelWindow& window, Ui& ui, IniFile& settings, Hooks hooks)
    : m_state(state), m_window(window), m_ui(ui), m_settings(settings), m_hooks(std::move(hooks)) {}

void Panel::showMainWindow() {
  m_window.showNormal();
  const Rect frame = m_window.frame();
  int left = frame.x;
  int top = frame.y;
  const std::string savedTop = m_settings.ReadSetting("size", "top");
  if (!savedTop.empty()) top = static_cast<int>(textToInteger(savedTop));
  // After a hide at the left edge only an 8-pixel strip would show: bring back the left
  // edge the window had while it was last visible.
  if (m_hiddenAtLeftEdge) {
    const std::string savedLeft = m_settings.ReadSetting("size", "left");
    if (!savedLeft.empty()) left = static_cast<int>(textToInteger(savedLeft));
    m_hiddenAtLeftEdge = false;
  }
  m_window.moveTo(left, top);
  m_window.setWindowTimerRunning(true);
}

void Panel::hideMainWindow() {
  if (!m_state.autoHideEnabled) return;
  m_window.setWindowTimerRunning(false);
  const Rect frame = m_window.frame();
  if (frame.x > 0) {
    m_window.moveTo(frame.x, m_state.dockMargin - frame.height);
  } else {
    m_window.moveTo(m_state.dockMargin - frame.width, frame.y);
    m_hiddenAtLeftEdge = true;
  }
  m_window.setShown(false);
}

void Panel::minimiseToTray() {
  m_window.setWindowTimerRunning(false);
  m_window.minimise();
}

void Panel::togglePin() {
  m_state.pinned = !m_state.pinned;
  m_state.autoHideEnabled = !m_state.pinned;
  PinPresentation look;
  look.pinnedPicture = m_state.pinned;
  look.balloon = m_state.pinned ? "取消固定到桌面" : "固定到桌面";
  look.itemCaption = look.balloon;
  look.hideItemEnabled = !m_state.pinned;
  if (m_hooks.presentPin) m_hooks.presentPin(look);
}

bool Panel::confirmQuit() {
  DialogGuard guard(m_state);
  return m_ui.messageBox("确定要关闭软件？", kDefaultMessageTitle, MessageButtons::OkCancel,
                         MessageIcon::Exclamation) == kAnswerOk;
}

void Panel::onTrayEvent(int kind) {
  m_state.leftClickHides = false;
  if (kind == 1) showMainWindow();
  if (kind == 3 && m_hooks.popupTrayMenu) m_hooks.popupTrayMenu();
  m_ui.waitProcessingEvents(200);
  restoreAutoHide(m_state);
}

void Panel::onMouseButton(int code, int state, int pointerX, int pointerY) {
  if (!m_state.autoHideEnabled) return;
  const bool pressed = state == 1;
  if (pressed && m_window.isShown() && isOutside(m_window.frame(), pointerX, pointerY)) {
    if (code == kMouseLeft && m_state.leftClickHides) hideMainWindow();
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

void Panel::onMinimisedFromOutside() { minimiseToTray(); }

void Panel::saveGeometry() {
  if (m_window.isMinimised()) return;
  Rect frame = m_window.frame();
  frame.y = frame.y < 8 ? 8 : frame.y;
  if (m_lastSaved && *m_lastSaved == frame) return;
  if (lz::saveGeometry(m_settings, frame.x, frame.y, frame.width, frame.height)) m_lastSaved = frame;
}

}  // namespace lz
