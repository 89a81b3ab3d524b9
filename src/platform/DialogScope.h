#pragma once

#include <functional>
#include <memory>

namespace lz {

// While a handler shows a message box or a window, the panel must not slide away or cover
// it. The shell hands out a scope object that switches auto-hide (and the panel's
// always-on-top state) off and restores both when the last copy is released.
using DialogScope = std::shared_ptr<void>;
using DialogScopeFactory = std::function<DialogScope()>;

inline DialogScope openDialogScope(const DialogScopeFactory& factory) {
  return factory ? factory() : nullptr;
}

}  // namespace lz
