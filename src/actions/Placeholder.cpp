/*
 * Decides how the edit box looks when focus changes, returning nullopt whenever the current text
 * should stay as it is.
 */
#include "actions/Placeholder.h"

namespace lz {

std::optional<Placeholder::Look> Placeholder::onFocusIn(std::string_view text) const {
  if (text != m_hint) return std::nullopt;
  return Look{{}, false};
}

std::optional<Placeholder::Look> Placeholder::onFocusOut(std::string_view text) const {
  if (!text.empty()) return std::nullopt;
  return Look{m_hint, true};
}

}  // namespace lz
