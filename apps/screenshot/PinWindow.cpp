/*
 * Shows a captured picture in a frameless, always-on-top tool window that deletes itself when
 * closed. The window's size is the picture's scale: painting stretches the image over the whole
 * rect, and zooming only changes the geometry while keeping the picture point under the pointer in
 * place. A left-drag moves the window, and a double-click or Esc closes it. Ctrl+C, Ctrl+S and the
 * context menu emit copy and save requests carrying the picture for the owner to handle.
 */
#include "screenshot/PinWindow.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace lz::doziz {
namespace {

constexpr double kZoomStep = 1.1;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

}  // namespace

PinWindow::PinWindow(const QImage& picture, const QRect& placeTaken)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(picture) {
  setObjectName(QStringLiteral("PinWindow"));
  setWindowTitle(QStringLiteral("doziz 贴图"));
  setAttribute(Qt::WA_DeleteOnClose);
  // paintEvent covers every pixel with the image, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::SizeAllCursor);
  setFocusPolicy(Qt::StrongFocus);
  // An empty place size means the window takes logicalSize() at the given top-left.
  setGeometry(QRect(placeTaken.topLeft(), placeTaken.size().isEmpty() ? logicalSize() : placeTaken.size()));
}

void PinWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Smooth scaling is used only when the picture is shrunk below its own size.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 1.0);
  painter.drawImage(rect(), m_picture);
  // A thin frame tells the pinned picture from the screen it was taken from.
  painter.setPen(QColor(30, 144, 255));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PinWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  activateWindow();  // so Esc and Ctrl+C reach this picture
  m_dragging = true;
  // The offset between the pointer and the window's corner stays constant while dragging, so the
  // window follows without jumping.
  m_dragOffset = event->globalPosition().toPoint() - pos();
}

void PinWindow::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
}

void PinWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) close();
}

void PinWindow::wheelEvent(QWheelEvent* event) {
  // One wheel notch is 120 units, and smaller deltas give 0 and do nothing. Each notch multiplies
  // the zoom by 1.1, so two notches up from 1.0 give 1.21.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  zoomAround(m_zoom * std::pow(kZoomStep, steps), event->globalPosition().toPoint());
}

void PinWindow::zoomAround(double zoom, const QPoint& globalAnchor) {
  // The zoom is kept between 0.1 and 8, and each side is at least 1 pixel.
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  const QSize size(std::max(1, static_cast<int>(std::lround(logicalSize().width() * zoom))),
                   std::max(1, static_cast<int>(std::lround(logicalSize().height() * zoom))));
  // The picture point under the pointer stays under it.
  const double ratio = static_cast<double>(size.width()) / width();
  const QPoint offset = globalAnchor - pos();
  const QPoint topLeft = globalAnchor - QPoint(static_cast<int>(std::lround(offset.x() * ratio)),
                                               static_cast<int>(std::lround(offset.y() * ratio)));
  m_zoom = zoom;
  setGeometry(QRect(topLeft, size));
  update();
}

void PinWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
  } else if (event->matches(QKeySequence::Copy)) {
    emit copyRequested(m_picture);
  } else if (event->matches(QKeySequence::Save)) {
    emit saveRequested(m_picture);
  } else if (event->key() == Qt::Key_0 && (event->modifiers() & Qt::ControlModifier)) {
    // Ctrl+0 returns to the picture's own size around the window's centre.
    zoomAround(1.0, geometry().center());
  } else {
    QWidget::keyPressEvent(event);
  }
}

void PinWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("复制\tCtrl+C"), this, [this] { emit copyRequested(m_picture); });
  menu.addAction(QStringLiteral("另存为…\tCtrl+S"), this, [this] { emit saveRequested(m_picture); });
  menu.addAction(QStringLiteral("原始大小\tCtrl+0"), this, [this] { zoomAround(1.0, geometry().center()); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("关闭\tEsc"), this, &QWidget::close);
  // exec blocks until an item is chosen or the menu is dismissed.
  menu.exec(event->globalPos());
}

}  // namespace lz::doziz
