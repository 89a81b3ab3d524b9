#pragma once

#include <cstdint>

namespace lz {

// X keysym for a Windows virtual-key code; 0 when the program has no use for that key.
std::uint32_t keysymForVirtualKey(int virtualKey);

// Whether a key combination types or edits text in a text box (Shift+K, Ctrl+Left, …); a
// global grab of such a key must let go of it while the user types into the panel.
bool editsText(int modifiers, int virtualKey);

}  // namespace lz
