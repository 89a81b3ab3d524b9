#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

// 正文 never holds the text itself but this block: the tag 0D 0F 3E 03, the unpacked length
// (32-bit little-endian) and a zlib stream of the text's GB18030 bytes. An empty text is the
// 8-byte header alone.
inline constexpr std::size_t kMemoBodyHeaderBytes = 8;
// Longest body the program packs or unpacks; a larger length in a block is taken as damage,
// so a broken block can never make us allocate gigabytes.
inline constexpr std::size_t kMemoBodyMaxBytes = 64u * 1024 * 1024;

// nullopt when the text is longer than kMemoBodyMaxBytes in GB18030.
std::optional<std::vector<std::uint8_t>> packMemoBody(std::string_view utf8Text);

// The UTF-8 text of a packed body; the empty text when the block is short, carries another
// tag, claims more than it can hold or its stream does not end cleanly.
std::string unpackMemoBody(const std::vector<std::uint8_t>& block);

}  // namespace lz
