#pragma once

#include <functional>

#include "app/AppState.h"

namespace lz {

enum class HotkeyAction { None, ShowWindow, HideWindow, Everything, Screenshot, Ocr };

// Which action a press of hotkey `id` asks for; the first match of the order Shift+K, F4,
// F1 (only while auto-hide is on), F2, F3 wins.
HotkeyAction hotkeyAction(int id, const AppState& state, bool windowVisible);

// Runs hotkey actions one at a time: a press that arrives while an action runs (an action
// may open a dialog that keeps the event loop going) is dropped.
class HotkeyDispatcher {
 public:
  using Runner = std::function<void(HotkeyAction)>;
  explicit HotkeyDispatcher(Runner runner) : m_runner(std::move(runner)) {}

  void onHotkey(int id, const AppState& state, bool windowVisible);
  bool busy() const { return m_busy; }

 private:
  Runner m_runner;
  bool m_busy = false;
};

}  // namespace lz
