#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace lz::ocr {

// Freezes all screens under one dimmed window; the user drags a region, Enter or a double
// click accepts it, Esc or a right click cancels. Deletes itself when done.
class RegionPicker : public QWidget {
  Q_OBJECT
 public:
  RegionPicker();
  void start();

 signals:
  // `region` in desktop coordinates.
  void accepted(const QImage& picture, const QRect& region);
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void accept();
  void cancel();
  QRect selection() const;

  QPixmap m_desktop;
  QRect m_desktopRect;
  QPoint m_anchor, m_current;
  bool m_dragging = false;
  bool m_done = false;
};

}  // namespace lz::ocr
