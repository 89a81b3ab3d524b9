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

// Brackets every box and menu the memo handlers show, like DialogGuard, but aware of nesting:
// an alarm can ring under another box, and the panel must stay put until the outermost box
// closes. While a box is up the main window does not hide itself and, unless the scope keeps
// it, is not on top; afterwards auto-hide is restored (on unless pinned) and the window is on
// top again.
class MemoDialogs {
 public:
  enum class OnTop { Drop, Keep };

  MemoDialogs(AppState& state, MainWindowHooks hooks) : m_state(state), m_hooks(std::move(hooks)) {}

  class Scope {
   public:
    explicit Scope(MemoDialogs& dialogs, OnTop onTop = OnTop::Drop) : m_dialogs(dialogs), m_onTop(onTop) {
      m_dialogs.enter(m_onTop);
    }
    ~Scope() { m_dialogs.leave(m_onTop); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    MemoDialogs& m_dialogs;
    OnTop m_onTop;
  };

  void showMainWindow() {
    if (m_hooks.show) m_hooks.show();
  }

 private:
  void enter(OnTop onTop) {
    if (m_depth++ == 0) m_state.autoHideEnabled = false;
    if (onTop == OnTop::Drop && m_droppedDepth++ == 0 && m_hooks.setOnTop) m_hooks.setOnTop(false);
  }
  void leave(OnTop onTop) {
    if (onTop == OnTop::Drop && --m_droppedDepth == 0 && m_hooks.setOnTop) m_hooks.setOnTop(true);
    if (--m_depth == 0) restoreAutoHide(m_state);
  }

  AppState& m_state;
  MainWindowHooks m_hooks;
  int m_depth = 0;
  int m_droppedDepth = 0;
};

}  // namespace lz
