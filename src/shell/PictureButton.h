#pragma once

#include <QPixmap>
#include <QPushButton>

namespace lz {

// A push button drawn with the colour style's normal picture, and its hot picture under the
// pointer or while pressed; a plain button until it has pictures.
class PictureButton : public QPushButton {
 public:
  PictureButton(const QString& text, QWidget* parent);

  void setPictures(QPixmap normal, QPixmap hot);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap m_normal;
  QPixmap m_hot;
};

}  // namespace lz
