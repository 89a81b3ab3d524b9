#include "shell/HotkeyDispatch.h"

#include <iterator>

#include "platform/Hotkeys.h"

namespace lz {

std::vector<KeyChord> registerMainHotkeys(Hotkeys& hotkeys, MainHotkeyIds& ids, const GlobalKeyTable& keys,
                                          bool toolKeysUsed) {
  int* const held[] = {&ids.show, &ids.f1, &ids.f2, &ids.f3, &ids.f4};
  for (int* id : held) {
    hotkeys.unregisterHotkey(*id);
    *id = 0;
  }
  const GlobalKeyAction actions[] = {GlobalKeyAction::ShowWindow, GlobalKeyAction::ToggleWindow,
                                     GlobalKeyAction::Screenshot, GlobalKeyAction::Ocr, GlobalKeyAction::Everything};
  std::vector<KeyChord> taken;
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    const KeyChord& chord = keys[static_cast<std::size_t>(actions[i])];
    const bool toolKey = actions[i] == GlobalKeyAction::Screenshot || actions[i] == GlobalKeyAction::Ocr ||
                         actions[i] == GlobalKeyAction::Everything;
    if (chord.isOff() || (toolKey && !toolKeysUsed)) continue;
    *held[i] = hotkeys.registerHotkey(chord.modifiers, chord.virtualKey);
    if (*held[i] == 0) taken.push_back(chord);
  }
  return taken;
}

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
