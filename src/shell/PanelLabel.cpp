/*
 * Gives QLabel two optional paint layers and click signals. The setters store a picture or border
 * colours and call update. paintEvent then draws them before QLabel's own painting, so text and
 * pixmap stay on top. The mouse handlers turn presses and releases into clicked, rightClicked and
 * doubleClicked, and still pass most events on to QLabel.
 */
#include "shell/PanelLabel.h"

#include <QLinearGradient>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

namespace lz {

void PanelLabel::setBackgroundImage(const QImage& image) {
  m_background = image;
  update();
}

void PanelLabel::setGradientBorder(const QColor& outer, const QColor& middle) {
  m_borderOuter = outer;
  m_borderMiddle = middle;
  update();
}

void PanelLabel::paintEvent(QPaintEvent* event) {
  // A painter is opened only when there is something to draw. It is destroyed at the block's end,
  // before QLabel::paintEvent opens its own on the same widget.
  if (!m_background.isNull() || m_borderOuter.isValid()) {
    QPainter p(this);
    if (!m_background.isNull()) p.drawImage(rect(), m_background);
    if (m_borderOuter.isValid()) {
      // A horizontal gradient across the full width: the outer colour at both ends, the middle
      // colour at the centre.
      QLinearGradient gradient(0, 0, width(), 0);
      gradient.setColorAt(0, m_borderOuter);
      gradient.setColorAt(0.5, m_borderMiddle);
      gradient.setColorAt(1, m_borderOuter);
      p.setPen(QPen(QBrush(gradient), 1));
      // Shrinking by one keeps the right and bottom lines of the 1-pixel pen inside the widget.
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  QLabel::paintEvent(event);
}

void PanelLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) emit rightClicked(event->globalPosition().toPoint());
  // A label that acts on clicks keeps its press: passed on, the press would start moving the
  // panel, and a window manager then takes the release that makes the click.
  if (event->button() == Qt::LeftButton && isSignalConnected(QMetaMethod::fromSignal(&PanelLabel::clicked))) {
    event->accept();
    return;
  }
  QLabel::mousePressEvent(event);
}

void PanelLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the label counts, so dragging off before letting go gives no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

void PanelLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit doubleClicked();
  QLabel::mouseDoubleClickEvent(event);
}

}  // namespace lz
