#pragma once

#include <QPoint>
#include <QRect>

namespace lz {

// The one conversion between the X server's device pixels (events, pointer queries, grabs and
// captures) and Qt's logical pixels (widget geometry), for scaled screens (QT_SCALE_FACTOR,
// Xft.dpi). Qt keeps each screen's top-left corner at its device position and scales what lies
// beyond it, so a point converts relative to the corner of the screen that holds it.

// A global device-pixel point of the X server in Qt's global logical pixels.
QPoint logicalFromDevice(const QPoint& device);
// A rectangle of logical pixels inside a picture whose pixels are `ratio` times denser, in
// that picture's pixels; edges are rounded alike, so neighbouring rectangles stay neighbours.
QRect devicePixelsOf(const QRect& logical, qreal ratio);

}  // namespace lz
