#pragma once

#include <QColor>
#include <QProxyStyle>

class QWidget;

namespace lz {

// The panel's own look over the desktop style: the tab control with light tabs in a frame of
// the theme's colour, flat buttons in the background colour, and white boxes and lists in
// that frame. Style sheets drew the same, but cost a third of the window's construction and
// a megabyte of memory; this paints it directly.
class PanelStyle final : public QProxyStyle {
 public:
  enum class Look { TabControl, FramedButton, PictureButton, WhiteBox };

  void setColours(QColor background, QColor frame);
  // Gives `widget` this style with the given look; the style must outlive it.
  void apply(QWidget& widget, Look look);

  void polish(QWidget* widget) override;
  using QProxyStyle::polish;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;

 private:
  QColor m_background;
  QColor m_frame;
};

}  // namespace lz
