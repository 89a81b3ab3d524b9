#pragma once

#include <functional>

#include "app/AppState.h"
#include "shell/DialogGuard.h"

namespace lz {

// What the memo handlers need of the main window. Unset hooks do nothing.
struct MainWindowHooks {
  std::function<void(bool onTop)> setOnTop;  // the main window's always-on-top state
  std::function<void()> show;                // ShowMainWindow
};

// Brackets every box the memo handlers show, like DialogGuard, but aware of nesting: an alarm
// can ring under another box, and the panel must stay put until the outermost box closes.
// While a box is up the main window is not on top and does not hide itself; afterwards
// auto-hide is restored (on unless pinned) and the window is on top again.
class MemoDialogs {
 public:
  MemoDialogs(AppState& state, MainWindowHooks hooks) : m_state(state), m_hooks(std::move(hooks)) {}

  class Scope {
   public:
    explicit Scope(MemoDialogs& dialogs) : m_dialogs(dialogs) { m_dialogs.enter(); }
    ~Scope() { m_dialogs.leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    MemoDialogs& m_dialogs;
  };

  void showMainWindow() {
    if (m_hooks.show) m_hooks.show();
  }

 private:
  void enter() {
    if (m_depth++ > 0) return;
    m_state.autoHideEnabled = false;
    if (m_hooks.setOnTop) m_hooks.setOnTop(false);
  }
  void leave() {
    if (--m_depth > 0) return;
    if (m_hooks.setOnTop) m_hooks.setOnTop(true);
    restoreAutoHide(m_state);
  }

  AppState& m_state;
  MainWindowHooks m_hooks;
  int m_depth = 0;
};

}  // namespace lz
