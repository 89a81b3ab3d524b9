#pragma once

#include <cstdint>

namespace lz {

// X keysym for a Windows virtual-key code; 0 when the program has no use for that key.
std::uint32_t keysymForVirtualKey(int virtualKey);

}  // namespace lz
