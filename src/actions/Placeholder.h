#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lz {

// An edit box that shows a grey hint while it is empty and not being typed in.
class Placeholder {
 public:
  struct Look {
    std::string text;
    bool hint = false;  // shown in the hint colour
  };

  explicit Placeholder(std::string hint) : m_hint(std::move(hint)) {}

  const std::string& hint() const { return m_hint; }
  // Got focus: the hint gives way to an empty box in the normal colour.
  std::optional<Look> onFocusIn(std::string_view text) const;
  // Lost focus: an empty box shows the hint.
  std::optional<Look> onFocusOut(std::string_view text) const;
  // Something the user typed, as opposed to nothing or the hint.
  bool isRealText(std::string_view text) const { return !text.empty() && text != m_hint; }

 private:
  std::string m_hint;
};

}  // namespace lz
