#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

namespace lz::ocr::testing {

// Printed text as a person sees it on screen: Noto Sans CJK (black on white unless told),
// wrapped to the picture's width. Needs a QGuiApplication (fonts).
inline QImage renderText(const QString& text, QSize size, int pixelSize, QColor ink = Qt::black,
                         QColor ground = Qt::white) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(ground);
  QPainter painter(&picture);
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(picture.rect().adjusted(8, 8, -8, -8), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  painter.end();
  return picture;
}

// Characters of `expected` that `actual` gets right: 1 − edit distance / length, both compared
// without blanks and line breaks (the wrap of a paragraph is not part of its text).
inline double characterAccuracy(const QString& expected, const QString& actual) {
  auto strip = [](const QString& s) {
    std::u32string out;
    for (char32_t c : s.toStdU32String())
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out.push_back(c);
    return out;
  };
  const std::u32string a = strip(expected), b = strip(actual);
  if (a.empty()) return b.empty() ? 1.0 : 0.0;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  const double errors = static_cast<double>(row[b.size()]);
  return std::max(0.0, 1.0 - errors / static_cast<double>(a.size()));
}

}  // namespace lz::ocr::testing
