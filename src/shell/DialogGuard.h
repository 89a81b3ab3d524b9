#pragma once

#include "app/AppState.h"
#include "shell/AutoHide.h"

namespace lz {

// Held around a message box, input box, file dialog or menu a handler opens and waits for:
// the panel does not hide itself meanwhile and, with OnTop::Drop, does not cover the box.
class DialogGuard {
 public:
  explicit DialogGuard(AppState& state, AutoHide::OnTop onTop = AutoHide::OnTop::Keep)
      : m_hold(state.autoHide.hold(onTop)) {}

 private:
  AutoHide::Hold m_hold;
};

}  // namespace lz
