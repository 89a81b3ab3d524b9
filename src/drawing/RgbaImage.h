#pragma once

#include <cstdint>
#include <vector>

namespace lz {

// A plain 32-bit picture: one 0xAARRGGBB value per pixel, rows top to bottom, colours not
// premultiplied. The picture layer and the logic pass pictures around in this form so that no
// toolkit type reaches the logic.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  RgbaImage() = default;
  RgbaImage(int w, int h, std::uint32_t fill = 0)
      : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(static_cast<std::size_t>(width) * height, fill) {}

  bool isNull() const { return width == 0 || height == 0; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void set(int x, int y, std::uint32_t argb) { pixels[static_cast<std::size_t>(y) * width + x] = argb; }

  bool operator==(const RgbaImage&) const = default;
};

constexpr std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) {
  return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}
constexpr unsigned alphaOf(std::uint32_t c) {
  return c >> 24;
}
constexpr unsigned redOf(std::uint32_t c) {
  return (c >> 16) & 0xFFu;
}
constexpr unsigned greenOf(std::uint32_t c) {
  return (c >> 8) & 0xFFu;
}
constexpr unsigned blueOf(std::uint32_t c) {
  return c & 0xFFu;
}

}  // namespace lz
