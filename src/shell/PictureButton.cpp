/*
 * Paints a push button from two pictures, stretched over the whole button with its text centred on
 * top. Until a normal picture is set, it draws as an ordinary push button.
 */
#include "shell/PictureButton.h"

#include <QPainter>

namespace lz {

PictureButton::PictureButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setAttribute(Qt::WA_Hover);  // repaint on entering and leaving
}

void PictureButton::setPictures(QPixmap normal, QPixmap hot) {
  m_normal = std::move(normal);
  m_hot = std::move(hot);
  update();
}

void PictureButton::paintEvent(QPaintEvent* event) {
  if (m_normal.isNull()) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter painter(this);
  // Uses the hot picture only when one was given, so a button with just a normal picture keeps it
  // under the pointer.
  const bool hot = (underMouse() || isDown()) && !m_hot.isNull();
  painter.drawPixmap(rect(), hot ? m_hot : m_normal);
  painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Mid));
  painter.drawText(rect(), Qt::AlignCenter, text());
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Dark), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
  }
}

}  // namespace lz
