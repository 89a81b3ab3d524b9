/*
 * Copies 32-bit pixels between QImage and RgbaImage one row at a time with memcpy, after
 * converting any other QImage format to non-premultiplied ARGB32.
 */
#include "drawing/QtImageConvert.h"

#include <cstring>

namespace lz {

RgbaImage toRgbaImage(const QImage& image) {
  // A null QImage gives an empty RgbaImage.
  if (image.isNull()) return {};
  // ARGB32 stores each pixel as 0xAARRGGBB in native order: the layout RgbaImage uses.
  const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
  RgbaImage result(straight.width(), straight.height());
  for (int y = 0; y < straight.height(); ++y)
    std::memcpy(&result.pixels[static_cast<std::size_t>(y) * result.width], straight.constScanLine(y),
                static_cast<std::size_t>(result.width) * 4);
  return result;
}

QImage toQImage(const RgbaImage& image) {
  QImage result(image.width, image.height, QImage::Format_ARGB32);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(result.scanLine(y), &image.pixels[static_cast<std::size_t>(y) * image.width],
                static_cast<std::size_t>(image.width) * 4);
  return result;
}

}  // namespace lz
