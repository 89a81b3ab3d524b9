#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace lz::doziz {

// A capture pinned above every window: it starts where the picture was taken, moves when
// dragged, zooms with the wheel around the pointer, copies itself with Ctrl+C and closes on Esc
// or a double click. Its menu (right click) offers the same and saving.
class PinWindow : public QWidget {
  Q_OBJECT
 public:
  PinWindow(const QImage& picture, const QRect& placeTaken);

  double zoom() const { return m_zoom; }

 signals:
  void copyRequested(const QImage& picture);
  void saveRequested(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // The picture's size on screen at zoom 1: a capture of a scaled screen has more pixels.
  QSize logicalSize() const { return m_picture.deviceIndependentSize().toSize(); }
  void zoomAround(double zoom, const QPoint& globalAnchor);

  QImage m_picture;
  double m_zoom = 1.0;
  bool m_dragging = false;
  QPoint m_dragOffset;
};

}  // namespace lz::doziz
