#include "shell/HotkeyDispatch.h"

namespace lz {

HotkeyAction hotkeyAction(int id, const AppState& state, bool windowVisible) {
  if (id == 0) return HotkeyAction::None;
  if (id == state.hotkeyShowId) return HotkeyAction::ShowWindow;
  if (id == state.hotkeyF4Id) return HotkeyAction::Everything;
  if (id == state.hotkeyF1Id && state.autoHide.enabled())
    return windowVisible ? HotkeyAction::HideWindow : HotkeyAction::ShowWindow;
  if (id == state.hotkeyF2Id) return HotkeyAction::Screenshot;
  if (id == state.hotkeyF3Id) return HotkeyAction::Ocr;
  return HotkeyAction::None;
}

void HotkeyDispatcher::onHotkey(int id, const AppState& state, bool windowVisible) {
  if (m_busy) return;
  HotkeyAction action = hotkeyAction(id, state, windowVisible);
  if (action == HotkeyAction::None) return;
  m_busy = true;
  m_runner(action);
  m_busy = false;
}

}  // namespace lz
