#pragma once

#include <QImage>

#include "drawing/RgbaImage.h"

namespace lz {

// Between Qt's images and the plain pictures of the logic (straight, not premultiplied alpha).
RgbaImage toRgbaImage(const QImage& image);
QImage toQImage(const RgbaImage& image);

}  // namespace lz
