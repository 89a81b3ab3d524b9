/*
 * Grabs and probes the panel's global hotkeys, and turns the ids in force into hint texts, a start
 * report and the action for a press. An id of 0 means "not held" throughout: registerMainHotkeys
 * writes the ids, while keyHints and hotkeyAction read them. HotkeyDispatcher wraps the runner so
 * that one action runs at a time.
 */
#include "shell/HotkeyDispatch.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/Hotkeys.h"

namespace lz {

std::vector<KeyChord> registerMainHotkeys(Hotkeys& hotkeys, MainHotkeyIds& ids, const GlobalKeyTable& keys,
                                          bool toolKeysUsed) {
  // held and actions are parallel arrays: actions[i] writes its id through held[i], so their
  // orders must match.
  int* const held[] = {&ids.show, &ids.f1, &ids.f2, &ids.f3, &ids.f4};
  for (int* id : held) {
    // Every old id is given back and zeroed first, so a key skipped below ends at 0 instead of
    // keeping a stale id.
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
    // A skipped key is neither grabbed nor reported; only a failed grab lands in taken.
    if (chord.isOff() || (toolKey && !toolKeysUsed)) continue;
    *held[i] = hotkeys.registerHotkey(chord.modifiers, chord.virtualKey);
    if (*held[i] == 0) taken.push_back(chord);
  }
  return taken;
}

std::vector<KeyChord> keysHeldElsewhere(Hotkeys& hotkeys, const std::vector<KeyChord>& wanted,
                                        const std::vector<KeyChord>& ours) {
  std::vector<KeyChord> taken;
  for (const KeyChord& chord : wanted) {
    // Keys the panel already holds are not probed.
    if (chord.isOff() || std::find(ours.begin(), ours.end(), chord) != ours.end()) continue;
    const int id = hotkeys.registerHotkey(chord.modifiers, chord.virtualKey);
    if (id == 0)
      taken.push_back(chord);
    else
      hotkeys.unregisterHotkey(id);
  }
  return taken;
}

KeyHints keyHints(const GlobalKeyTable& keys, const MainHotkeyIds& ids) {
  auto inForce = [&](GlobalKeyAction action, int id) {
    // A key is named only while its id is non-zero, so switched-off or ungrabbed keys give empty
    // text, which the lines below leave out.
    return id != 0 ? formatKeyChord(keys[static_cast<std::size_t>(action)]) : std::string();
  };
  const std::string toggle = inForce(GlobalKeyAction::ToggleWindow, ids.f1);
  const std::string shot = inForce(GlobalKeyAction::Screenshot, ids.f2);
  const std::string ocr = inForce(GlobalKeyAction::Ocr, ids.f3);
  const std::string search = inForce(GlobalKeyAction::Everything, ids.f4);
  KeyHints hints;
  hints.headerLine = "鼠标中键" + (toggle.empty() ? "" : "或" + toggle) + "～快速显示";
  // Each held tool key is appended after two spaces.
  for (const auto& [key, what] : {std::pair{shot, "～打开截图"}, {ocr, "～打开识字"}, {search, "～打开搜索"}})
    if (!key.empty()) hints.headerLine += "  " + key + what;
  auto tip = [](const char* text, const std::string& key) { return key.empty() ? text : text + ("-快捷键" + key); };
  hints.screenshotTip = tip("启动截图功能(离线版)", shot);
  hints.ocrTip = tip("启动截图识字功能(OCR)", ocr);
  hints.everythingTip = tip("启动搜索功能(Everything)", search);
  return hints;
}

std::string startKeysReport(const std::vector<std::string>& refused, const std::vector<std::string>& taken,
                            bool showKeyHeld, bool trayShown) {
  std::string text;
  for (const std::string& line : refused) text += line + "\n";
  if (!taken.empty()) {
    text += "以下快捷键已被其它程序占用，暂时无法使用：";
    for (std::size_t i = 0; i < taken.size(); ++i) text += (i ? "、" : "") + taken[i];
    text += "\n可以在“系统设置”→“快捷键…”里换成别的组合键。\n";
  }
  // The note on how to reach the panel appears only when some key failed and no show key is held.
  if (!showKeyHeld && (!taken.empty() || !refused.empty()))
    text += std::string("现在没有可以显示主界面的快捷键：请用鼠标中键") + (trayShown ? "或托盘图标" : "") +
            "显示主界面。\n";
  // Drops the last newline; an empty report stays empty.
  if (!text.empty()) text.pop_back();
  return text;
}

HotkeyAction hotkeyAction(int id, const MainHotkeyIds& ids, bool autoHideEnabled, bool windowVisible) {
  // This check comes first because unheld ids are 0: without it, a press id of 0 would match an
  // unheld show key.
  if (id == 0) return HotkeyAction::None;
  if (id == ids.show) return HotkeyAction::ShowWindow;
  if (id == ids.f4) return HotkeyAction::Everything;
  // With auto-hide off, an F1 press falls through to the F2 and F3 checks.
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
