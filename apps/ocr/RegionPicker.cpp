/*
 * Shows a frozen snapshot of all screens under a dimmed overlay, where the user drags out a
 * rectangle. start() paints every screen into m_desktop and covers the union of their geometries.
 * Mouse events move m_anchor and m_current, which selection() turns into a rectangle. accept() and
 * cancel() each end the session at most once, guarded by m_done, close the widget and emit one of
 * the two signals. The picture handed out is cut from the snapshot, not from the live screen.
 */
#include "RegionPicker.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace lz::ocr {

// The window manager is bypassed so the overlay covers everything; start() therefore grabs the
// keyboard itself.
RegionPicker::RegionPicker()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint) {
  setObjectName(QStringLiteral("RegionPicker"));
  setWindowTitle(QStringLiteral("选择识别区域"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
}

void RegionPicker::start() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // The union also covers screens at negative coordinates; each grab is then painted at its offset
  // from the union's top-left.
  for (QScreen* screen : screens) m_desktopRect = m_desktopRect.united(screen->geometry());
  m_desktop = QPixmap(m_desktopRect.size());
  // Black fills the parts of the union rectangle that no screen covers.
  m_desktop.fill(Qt::black);
  QPainter painter(&m_desktop);
  for (QScreen* screen : screens) {
    const QRect g = screen->geometry();
    painter.drawPixmap(g.topLeft() - m_desktopRect.topLeft(), screen->grabWindow(0, 0, 0, g.width(), g.height()));
  }
  painter.end();
  setGeometry(m_desktopRect);
  show();
  raise();
  activateWindow();
  // Without a window manager nothing gives the overlay the keyboard; take it for Enter and Esc.
  QTimer::singleShot(0, this, [this] { grabKeyboard(); });
}

// Normalised, so dragging up or to the left still gives a positive width and height.
QRect RegionPicker::selection() const { return QRect(m_anchor, m_current).normalized(); }

void RegionPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, m_desktop);
  painter.fillRect(rect(), QColor(0, 0, 0, 110));
  const QRect sel = selection();
  // Below 2 pixels a side the hint text is shown instead of a selection.
  if (sel.width() > 1 && sel.height() > 1) {
    // The selection is drawn again from the snapshot, undimmed, over the dark veil.
    painter.drawPixmap(sel.topLeft(), m_desktop, sel);
    painter.setPen(QPen(QColor(0, 150, 255), 1));
    // Shrinking by one pixel keeps the 1-pixel frame inside the selection.
    painter.drawRect(sel.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    // std::max(12, …) keeps the size label visible when the selection touches the top edge.
    painter.drawText(sel.left(), std::max(12, sel.top() - 4), QStringLiteral("%1 × %2").arg(sel.width()).arg(sel.height()));
  } else {
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(0, 24, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("拖动鼠标选择要识别的区域，回车确认，Esc 取消"));
  }
}

void RegionPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return cancel();
  if (event->button() != Qt::LeftButton) return;
  m_anchor = m_current = event->position().toPoint();
  m_dragging = true;
  update();
}

void RegionPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  m_current = event->position().toPoint();
  update();
}

void RegionPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !m_dragging) return;
  m_current = event->position().toPoint();
  m_dragging = false;
  update();
}

void RegionPicker::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) accept();
}

void RegionPicker::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      return cancel();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return accept();
    default:
      QWidget::keyPressEvent(event);
  }
}

void RegionPicker::accept() {
  const QRect sel = selection().intersected(rect());
  // The selection is clipped to the window; anything under 2×2 is ignored and the picker stays
  // open, and m_done stops a second accept, e.g. Enter after a double click.
  if (m_done || sel.width() < 2 || sel.height() < 2) return;
  m_done = true;
  // The picture is cut from the frozen snapshot before the window closes.
  const QImage picture = m_desktop.copy(sel).toImage();
  releaseKeyboard();
  close();
  // Widget coordinates become desktop coordinates by adding the union's top-left, e.g. a screen at
  // x = -1920 shifts them by -1920.
  emit accepted(picture, sel.translated(m_desktopRect.topLeft()));
}

void RegionPicker::cancel() {
  if (m_done) return;
  m_done = true;
  releaseKeyboard();
  close();
  emit cancelled();
}

}  // namespace lz::ocr
