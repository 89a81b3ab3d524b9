#pragma once

#include "shell/AutoHide.h"

namespace lz {

// Held around a message box, input box, file dialog or menu a handler opens and waits for:
// the panel does not hide itself meanwhile and, with OnTop::Drop, does not cover the box.
class DialogGuard {
 public:
  explicit DialogGuard(AutoHide& autoHide, AutoHide::OnTop onTop = AutoHide::OnTop::Keep)
      : m_hold(autoHide.hold(onTop)) {}

 private:
  AutoHide::Hold m_hold;
};

}  // namespace lz
