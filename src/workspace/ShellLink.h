#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lz {

// The local target path stored in a Windows shell link (.lnk): the link information's local
// base path followed by its common path suffix, the Unicode form where the link carries one,
// otherwise the code-page form read as GB18030. Empty for anything that is not a shell link,
// for links without a local target (network-only or ID list only) and for damaged links.
// Never reads outside `bytes`.
std::string readLinkTarget(std::span<const std::uint8_t> bytes);

}  // namespace lz
