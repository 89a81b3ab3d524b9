#pragma once

#include <functional>
#include <string>
#include <vector>

#include "settings/GlobalKeys.h"

namespace lz {

enum class HotkeyAction { None, ShowWindow, HideWindow, Everything, Screenshot, Ocr };

// Identifiers of the panel's own global hotkeys; 0 when a key could not be registered.
struct MainHotkeyIds {
  int show = 0;  // Ctrl+Alt+K by default
  int f1 = 0;    // show or hide the panel
  int f2 = 0;    // screenshot
  int f3 = 0;    // text recognition
  int f4 = 0;    // file name search
};

class Hotkeys;

// Gives back the keys held under `ids` and grabs the chosen ones for show, F1, F2, F3 and F4 in
// that order, writing their new ids (0 for a key not grabbed). A switched-off key is not
// grabbed, nor are the three tool keys without `toolKeysUsed`: a key is taken from the other
// programs only when it has something to do here. Returns the keys another program holds.
std::vector<KeyChord> registerMainHotkeys(Hotkeys& hotkeys, MainHotkeyIds& ids, const GlobalKeyTable& keys,
                                          bool toolKeysUsed);

// The keys of `wanted` that another program holds now, asked before anything of ours is given
// back: a key in `ours` (held by the panel already) counts as free, any other is grabbed for a
// moment and returned. Switched-off keys are skipped.
std::vector<KeyChord> keysHeldElsewhere(Hotkeys& hotkeys, const std::vector<KeyChord>& wanted,
                                        const std::vector<KeyChord>& ours);

// What the panel says about its keys: the header's line and the hover texts of the three tool
// buttons, naming the keys in force and leaving out those switched off or not held.
struct KeyHints {
  std::string headerLine;
  std::string screenshotTip, ocrTip, everythingTip;
};
KeyHints keyHints(const GlobalKeyTable& keys, const MainHotkeyIds& ids);

// The box of a start whose keys are not all there: stored keys refused for typing text
// (`refused`, sentences), keys another program holds (`taken`), and, when the panel holds no key
// that shows it, how it is reached instead. Empty when there is nothing to say.
std::string startKeysReport(const std::vector<std::string>& refused, const std::vector<std::string>& taken,
                            bool showKeyHeld, bool trayShown);

// Which action a press of hotkey `id` asks for; the first match of the order show key, F4,
// F1 (only while auto-hide is on), F2, F3 wins.
HotkeyAction hotkeyAction(int id, const MainHotkeyIds& ids, bool autoHideEnabled, bool windowVisible);

// Runs hotkey actions one at a time: a press that arrives while an action runs (an action
// may open a dialog that keeps the event loop going) is dropped.
class HotkeyDispatcher {
 public:
  using Runner = std::function<void(HotkeyAction)>;
  explicit HotkeyDispatcher(Runner runner) : m_runner(std::move(runner)) {}

  // The ids the keys were registered under; whoever registers them writes them here.
  MainHotkeyIds& ids() { return m_ids; }
  const MainHotkeyIds& ids() const { return m_ids; }

  void onHotkey(int id, bool autoHideEnabled, bool windowVisible);
  bool busy() const { return m_busy; }

 private:
  Runner m_runner;
  MainHotkeyIds m_ids;
  bool m_busy = false;
};

}  // namespace lz
