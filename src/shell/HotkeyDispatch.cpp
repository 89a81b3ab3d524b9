#include "shell/HotkeyDispatch.h"

namespace lz {

HotkeyAction hotkeyAction(int id, const MainHotkeyIds& ids, bool autoHideEnabled, bool windowVisible) {
  if (id == 0) return HotkeyAction::None;
  if (id == ids.show) return HotkeyAction::ShowWindow;
  if (id == ids.f4) return HotkeyAction::Everything;
  if (id == ids.f1 && autoHideEnabled) return windowVisible ? HotkeyAction::HideWindow : HotkeyAction::ShowWindow;
  if (id == ids.f2) return HotkeyAction::Screenshot;
  if (id == ids.f3) return HotkeyAction::Ocr;
  return HotkeyAction::None;
}

void HotkeyDispatcher::onHotkey(int id, bool autoHideEnabled, bool windowVisible) {
  if (m_busy) return;
  HotkeyAction action = hotkeyAction(id, m_ids, autoHideEnabled, windowVisible);
  if (action == HotkeyAction::None) return;
  m_busy = true;
  m_runner(action);
  m_busy = false;
}

}  // namespace lz
