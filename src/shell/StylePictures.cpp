/*
 * Draws the window's pictures with QPainter each time a function is called, and each call returns
 * a new image or icon. Strips for the header, the bottom bar and the avatar frame take their
 * colours from the ColourStyle they are given, so a changed style shows on the next call. Tab
 * pictures come from a fixed colour table. Icons and glyphs use fixed sizes and colours on
 * transparent canvases. No function keeps state between calls.
 */
#include "shell/StylePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lz::pictures {
namespace {

// Moves each channel `percent` of the way towards 255, unlike QColor::lighter, which scales
// brightness. For example, red 0xF9 (249) at 45 becomes 249 + 6 * 45 / 100 = 251 with integer
// division. A percent of 0 keeps the colour, 100 gives white, and the result is always opaque.
QColor lighter(const QColor& c, int percent) {
  return QColor(c.red() + (255 - c.red()) * percent / 100, c.green() + (255 - c.green()) * percent / 100,
                c.blue() + (255 - c.blue()) * percent / 100);
}

// Filled transparent because a new QPixmap's pixels are undefined, so the corners outside rounded
// shapes stay see-through.
QPixmap canvas(int w, int h) {
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// One base colour per tab style, six styles, indexed by tabPicture as index / 2.
const Rgb kTabColours[6] = {{0xF9, 0x52, 0x52}, {0xFF, 0xD8, 0x60}, {0x64, 0xC9, 0xFF},
                            {0x89, 0xF9, 0x52}, {0x77, 0x77, 0xFF}, {0xFF, 0x76, 0xE4}};

}  // namespace

QColor toQColor(const Rgb& rgb) {
  return QColor(rgb.r, rgb.g, rgb.b);
}

QImage header(const ColourStyle& style) {
  // RGB888 has no alpha, and the gradient fills every pixel, so the header is fully opaque.
  QImage image(style.headerWidth, style.headerHeight, QImage::Format_RGB888);
  QPainter p(&image);
  QLinearGradient gradient(0, 0, 0, style.headerHeight);
  gradient.setColorAt(0, toQColor(style.headerTop));
  gradient.setColorAt(0.5, toQColor(style.headerCentre));
  gradient.setColorAt(1, toQColor(style.headerBottom));
  p.fillRect(image.rect(), gradient);
  return image;
}

QImage bottomBar(const ColourStyle& style) {
  QImage image(213, 6, QImage::Format_RGB888);
  QPainter p(&image);
  // Each one-pixel row runs ends-middle-ends across, and each lower row is 4% darker. Row 0 uses
  // darker(100), which leaves the colour unchanged, and row 5 uses darker(120).
  for (int row = 0; row < 6; ++row) {
    QLinearGradient gradient(0, 0, 213, 0);
    const QColor ends = toQColor(style.barEnds).darker(100 + row * 4);
    const QColor middle = toQColor(style.barMiddle).darker(100 + row * 4);
    gradient.setColorAt(0, ends);
    gradient.setColorAt(0.5, middle);
    gradient.setColorAt(1, ends);
    p.fillRect(QRect(0, row, 213, 1), gradient);
  }
  return image;
}

QPixmap tabPicture(int index) {
  // Even indices are normal pictures and odd ones hot, and both members of a pair share a colour.
  // For example, index 7 is hot with colour 3, and index 12 would wrap to colour 0.
  const bool hot = index % 2 == 1;
  const QColor base = toQColor(kTabColours[(index / 2) % 6]);
  QPixmap pixmap = canvas(16, 16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(base.darker(140));
  // The normal picture is the base lightened 45% with darker lines; the hot one is the full base
  // colour with white lines.
  p.setBrush(hot ? base : lighter(base, 45));
  // The half-pixel offset centres the one-pixel outline on pixel rows, so antialiasing keeps it
  // sharp.
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  p.setPen(QPen(hot ? Qt::white : base.darker(130), 1.5));
  p.drawLine(QPointF(5, 6), QPointF(11, 6));
  p.drawLine(QPointF(5, 10), QPointF(11, 10));
  return pixmap;
}

QPixmap pin(bool pinned) {
  QPixmap pixmap = canvas(36, 36);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Moving the origin to the canvas centre makes the rotation turn the pin about its middle. The
  // unpinned pin leans 45° and is grey; the pinned one stands upright and red.
  p.translate(18, 18);
  p.rotate(pinned ? 0 : 45);
  const QColor head = pinned ? QColor(0xE0, 0x40, 0x40) : QColor(0x70, 0x70, 0x70);
  p.setPen(Qt::NoPen);
  p.setBrush(head);
  p.drawRoundedRect(QRectF(-7, -15, 14, 10), 3, 3);
  p.drawRect(QRectF(-4, -6, 8, 8));
  p.drawRoundedRect(QRectF(-10, 1, 20, 4), 2, 2);
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
  p.drawLine(QPointF(0, 5), QPointF(0, 16));
  return pixmap;
}

QPixmap closeIcon() {
  QPixmap pixmap = canvas(24, 24);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 7), QPointF(17, 17));
  p.drawLine(QPointF(17, 7), QPointF(7, 17));
  return pixmap;
}

QPixmap defaultAvatar() {
  QPixmap pixmap = canvas(40, 40);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xE8, 0xF1, 0xF8));
  p.drawRoundedRect(QRectF(0, 0, 40, 40), 6, 6);
  p.setBrush(QColor(0x5A, 0x8F, 0xC0));
  p.drawEllipse(QRectF(13, 7, 14, 14));
  QPainterPath body;
  // closeSubpath joins (34,38) back to (6,38), so the shoulders end in a flat bottom edge.
  body.moveTo(6, 38);
  body.cubicTo(8, 24, 32, 24, 34, 38);
  body.closeSubpath();
  p.drawPath(body);
  return pixmap;
}

QPixmap avatarFrame(const ColourStyle& style) {
  QPixmap pixmap = canvas(52, 52);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The border uses the header's bottom colour, drawn with a 2-pixel pen around a white fill.
  p.setPen(QPen(toQColor(style.headerBottom), 2));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(3, 3, 46, 46), 8, 8);
  return pixmap;
}

QIcon programIcon() {
  QIcon icon;
  // Each size is drawn separately so strokes and corners scale with it. The radius is size / 5,
  // for example 3.2 at 16. QIcon then picks the pixmap closest to the size it needs.
  for (int size : {16, 24, 32, 48, 64}) {
    QPixmap pixmap = canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, QColor(0x6E, 0xC8, 0xFF));
    gradient.setColorAt(1, QColor(0x2D, 0x86, 0xD0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
    // A small boat on a wave.
    p.setBrush(Qt::white);
    QPainterPath hull;
    hull.moveTo(size * 0.18, size * 0.58);
    hull.lineTo(size * 0.82, size * 0.58);
    hull.lineTo(size * 0.68, size * 0.74);
    hull.lineTo(size * 0.32, size * 0.74);
    hull.closeSubpath();
    p.drawPath(hull);
    QPainterPath sail;
    sail.moveTo(size * 0.52, size * 0.18);
    sail.lineTo(size * 0.52, size * 0.54);
    sail.lineTo(size * 0.26, size * 0.54);
    sail.closeSubpath();
    p.drawPath(sail);
    icon.addPixmap(pixmap);
  }
  return icon;
}

QPixmap glyph(Glyph which, int size) {
  QPixmap pixmap = canvas(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Every coordinate is a fraction of the size, so a glyph works at any size; only the pen widths
  // stay fixed.
  const double s = size;
  const QColor ink(0x30, 0x40, 0x50);
  p.setPen(QPen(ink, 1.3));
  switch (which) {
    case Glyph::Calculator:
      p.setBrush(QColor(0xF4, 0xF4, 0xF4));
      p.drawRoundedRect(QRectF(s * 0.2, s * 0.08, s * 0.6, s * 0.84), 2, 2);
      p.fillRect(QRectF(s * 0.3, s * 0.18, s * 0.4, s * 0.18), QColor(0x8F, 0xC8, 0x8F));
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) p.drawPoint(QPointF(s * (0.38 + c * 0.24), s * (0.55 + r * 0.2)));
      break;
    case Glyph::Browser:
      p.setBrush(QColor(0xD8, 0xEC, 0xFF));
      p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
      p.drawEllipse(QRectF(s * 0.32, s * 0.1, s * 0.36, s * 0.8));
      p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
      break;
    case Glyph::Cmd:
      p.setBrush(QColor(0x20, 0x20, 0x20));
      p.drawRect(QRectF(s * 0.08, s * 0.16, s * 0.84, s * 0.68));
      p.setPen(QPen(Qt::white, 1.3));
      p.drawLine(QPointF(s * 0.22, s * 0.35), QPointF(s * 0.38, s * 0.5));
      p.drawLine(QPointF(s * 0.38, s * 0.5), QPointF(s * 0.22, s * 0.65));
      p.drawLine(QPointF(s * 0.45, s * 0.66), QPointF(s * 0.75, s * 0.66));
      break;
    case Glyph::MyComputer:
      p.setBrush(QColor(0xBF, 0xE0, 0xFF));
      p.drawRect(QRectF(s * 0.1, s * 0.14, s * 0.8, s * 0.52));
      p.drawLine(QPointF(s * 0.5, s * 0.66), QPointF(s * 0.5, s * 0.8));
      p.drawLine(QPointF(s * 0.28, s * 0.84), QPointF(s * 0.72, s * 0.84));
      break;
    case Glyph::SearchStart:
    // Start and web search share the magnifier, drawn with a heavier 1.8 pen.
    case Glyph::WebSearch:
      p.setPen(QPen(ink, 1.8));
      p.drawEllipse(QRectF(s * 0.14, s * 0.14, s * 0.48, s * 0.48));
      p.drawLine(QPointF(s * 0.56, s * 0.56), QPointF(s * 0.86, s * 0.86));
      break;
    case Glyph::SearchStop:
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0xD0, 0x40, 0x40));
      p.drawRoundedRect(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 2, 2);
      break;
  }
  return pixmap;
}

}  // namespace lz::pictures
