#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>

namespace lz {

// A label or picture box of the panel: reports clicks, and can paint a stretched background
// picture and a gradient border under its text.
class PanelLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

  void setBackgroundImage(const QImage& image);
  // Border shaded from `outer` (ends) to `middle`; invalid colours mean no border.
  void setGradientBorder(const QColor& outer, const QColor& middle);

 signals:
  void clicked();  // left button released over the label
  void rightClicked(const QPoint& globalPos);
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage m_background;
  QColor m_borderOuter;
  QColor m_borderMiddle;
};

}  // namespace lz
