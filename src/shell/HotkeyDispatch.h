#pragma once

#include <functional>

namespace lz {

enum class HotkeyAction { None, ShowWindow, HideWindow, Everything, Screenshot, Ocr };

// Identifiers of the panel's own global hotkeys; 0 when a key could not be registered.
struct MainHotkeyIds {
  int show = 0;  // Shift+K by default
  int f1 = 0;    // show or hide the panel
  int f2 = 0;    // screenshot
  int f3 = 0;    // text recognition
  int f4 = 0;    // file name search
};

// Which action a press of hotkey `id` asks for; the first match of the order Shift+K, F4,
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
