#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "drawing/RgbaImage.h"

namespace lz {

// PNG through libpng: 8-bit RGBA out, any PNG in. Empty bytes / nullopt on failure.
std::vector<std::uint8_t> encodePng(const RgbaImage& image);
std::optional<RgbaImage> decodePng(std::span<const std::uint8_t> bytes);

}  // namespace lz
