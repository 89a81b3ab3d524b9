#pragma once

#include <functional>

#include "shell/AutoHide.h"

namespace lz {

// What the memo handlers need of the main window. Unset hooks do nothing.
struct MainWindowHooks {
  std::function<void()> show;  // ShowMainWindow
};

// Brackets every box and menu the memo handlers show with a hold on the panel's auto-hide
// (see AutoHide): an alarm can ring under another box, and the panel stays put until the
// last box closes.
class MemoDialogs {
 public:
  using OnTop = AutoHide::OnTop;

  MemoDialogs(AutoHide& autoHide, MainWindowHooks hooks) : m_autoHide(autoHide), m_hooks(std::move(hooks)) {}

  class Scope {
   public:
    explicit Scope(MemoDialogs& dialogs, OnTop onTop = OnTop::Drop) : m_hold(dialogs.m_autoHide.hold(onTop)) {}

   private:
    AutoHide::Hold m_hold;
  };

  void showMainWindow() {
    if (m_hooks.show) m_hooks.show();
  }

 private:
  AutoHide& m_autoHide;
  MainWindowHooks m_hooks;
};

}  // namespace lz
