/*
 * Converts between RgbaImage and PNG bytes with libpng's simplified png_image API, unpacking
 * pixels into R, G, B, A byte order and packing them back.
 */
#include "drawing/PngCodec.h"

#include <png.h>

#include <cstring>

namespace lz {

std::vector<std::uint8_t> encodePng(const RgbaImage& image) {
  if (image.isNull()) return {};
  // Each pixel takes four bytes, so 16×16 pixels need 1024 bytes.
  std::vector<std::uint8_t> rgba(image.pixels.size() * 4);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const std::uint32_t c = image.pixels[i];
    rgba[i * 4 + 0] = static_cast<std::uint8_t>(redOf(c));
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(greenOf(c));
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(blueOf(c));
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(alphaOf(c));
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer, libpng only computes the needed size. Row stride 0 means tightly packed
  // rows.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> out(size);
  // The second call writes, and `size` becomes the real length.
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::optional<RgbaImage> decodePng(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // The header fills in width, height and format.
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  // Pictures here are icons; refuse absurd sizes rather than allocate gigabytes for a bad header.
  constexpr png_uint_32 kMaxSide = 8192;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    png_image_free(&png);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  // Worked example: the largest accepted image, 8192 × 8192 × 4, is 256 MiB.
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  // Only a failed read needs png_image_free; a successful finish releases libpng's state itself.
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  RgbaImage image(static_cast<int>(png.width), static_cast<int>(png.height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = argb(rgba[i * 4 + 3], rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
  return image;
}

}  // namespace lz
