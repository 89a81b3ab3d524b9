/*
 * Converts a global device-pixel point to logical pixels by scaling its offset from the corner of
 * the screen that holds it, and scales logical rectangles into denser pictures by rounding each
 * edge.
 */
#include "platform/linux/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace lz {

QPoint logicalFromDevice(const QPoint& device) {
  QScreen* holder = nullptr;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    const QRect native(logical.topLeft(), logical.size() * screen->devicePixelRatio());
    if (native.contains(device)) {
      holder = screen;
      break;
    }
  }
  if (!holder) holder = QGuiApplication::primaryScreen();
  if (!holder) return device;
  const QPoint origin = holder->geometry().topLeft();
  // Example: ratio 2, screen origin (100,0) and device point (301,50) give offset (100.5,25),
  // which floors to logical (200,25).
  const QPointF beyond = QPointF(device - origin) / holder->devicePixelRatio();
  return origin + QPoint(static_cast<int>(std::floor(beyond.x())), static_cast<int>(std::floor(beyond.y())));
}

QRect devicePixelsOf(const QRect& logical, qreal ratio) {
  const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
  const int left = scaled(logical.left());
  const int top = scaled(logical.top());
  // The width comes from the rounded right edge, not from a rounded width, so a rectangle ending
  // where another starts maps to the same device column.
  return QRect(left, top, scaled(logical.left() + logical.width()) - left,
               scaled(logical.top() + logical.height()) - top);
}

}  // namespace lz
