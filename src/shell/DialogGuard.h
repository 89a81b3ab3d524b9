#pragma once

#include <functional>

#include "app/AppState.h"

namespace lz {

// Auto-hide follows the pin: on unless the panel is pinned.
inline void restoreAutoHide(AppState& state) { state.autoHideEnabled = !state.pinned; }

// Held around every message box, input box, file dialog, menu or window the program opens:
// the panel must not hide itself (and, where asked, must not cover the dialog) while the
// user works in it. Both are restored however the scope ends.
class DialogGuard {
 public:
  using SetTopmost = std::function<void(bool)>;

  explicit DialogGuard(AppState& state, SetTopmost setTopmost = {})
      : m_state(state), m_setTopmost(std::move(setTopmost)) {
    m_state.autoHideEnabled = false;
    if (m_setTopmost) m_setTopmost(false);
  }
  ~DialogGuard() {
    if (m_setTopmost) m_setTopmost(true);
    restoreAutoHide(m_state);
  }
  DialogGuard(const DialogGuard&) = delete;
  DialogGuard& operator=(const DialogGuard&) = delete;

 private:
  AppState& m_state;
  SetTopmost m_setTopmost;
};

}  // namespace lz
