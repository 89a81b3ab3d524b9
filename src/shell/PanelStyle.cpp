/*
 * A proxy style that repaints chosen widgets in the panel's flat look and leaves every other
 * widget to the base style. apply tags a widget with a look number in a dynamic property and sets
 * this style on it. Each hook reads the tag back through lookOf and falls through to QProxyStyle
 * when there is no tag or the element is not one that look changes. Frame and background colours
 * come from setColours and are read at paint time. A tab widget passes its tag on to its tab bar,
 * which is painted as a separate widget.
 */
#include "shell/PanelStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <optional>

namespace lz {
namespace {

constexpr const char* kLookProperty = "panelLook";
// The tab fills and text use these fixed colours; only frames and backgrounds follow setColours.
const QColor kTabColour(0xEE, 0xF4, 0xFA);
const QColor kLitTabColour(Qt::white);
const QColor kTextColour(0x20, 0x20, 0x20);
// A tab's caption keeps 1 pixel of padding across the bar and 2 along it, inside a 1-pixel border.
constexpr int kTabPaddingAcross = 1;
constexpr int kTabPaddingAlong = 2;

// A widget never passed to apply has no such property and yields nullopt, which every hook treats
// as drawing with the base style.
std::optional<PanelStyle::Look> lookOf(const QWidget* widget) {
  if (!widget) return std::nullopt;
  const QVariant look = widget->property(kLookProperty);
  if (!look.isValid()) return std::nullopt;
  return static_cast<PanelStyle::Look>(look.toInt());
}

// An optional compared with a value is false when empty, so untagged widgets never match.
bool has(const QWidget* widget, PanelStyle::Look look) {
  return lookOf(widget) == look;
}

// A 1-pixel frame just inside `rect`, optionally filled.
void drawFrame(QPainter* painter, const QRect& rect, const QColor& frame, const QBrush& fill = Qt::NoBrush) {
  // save and restore keep the pen and brush changes out of the caller's later drawing.
  painter->save();
  painter->setPen(frame);
  painter->setBrush(fill);
  // A 1-pixel outline covers width + 1 pixels, so a 20 × 20 rect is shrunk to draw its lines at 0
  // and 19.
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

}  // namespace

void PanelStyle::setColours(QColor background, QColor frame) {
  m_background = background;
  // Only stores the colours; widgets already styled pick them up when they next repaint.
  m_frame = frame;
}

void PanelStyle::apply(QWidget& widget, Look look) {
  widget.setProperty(kLookProperty, static_cast<int>(look));
  widget.setStyle(this);
  // The bar gets the same tag because the tab size and tab shape hooks receive the bar, not the
  // tab widget, as their widget.
  if (auto* tabs = qobject_cast<QTabWidget*>(&widget); tabs && look == Look::TabControl)
    apply(*tabs->tabBar(), Look::TabControl);
}

void PanelStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // Hover tracking on the bar lets State_MouseOver reach drawControl, which lights the tab under
  // the pointer.
  if (has(widget, Look::TabControl) && qobject_cast<QTabBar*>(widget)) widget->setAttribute(Qt::WA_Hover);
}

int PanelStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
    case PM_TabBarBaseOverlap:  // the pane's frame stands beside the tabs, not under them
      // With zero spacing and shift, a tab's size comes wholly from sizeFromContents and the
      // selected tab does not move.
      if (has(widget, Look::TabControl)) return 0;
      break;
    case PM_DefaultFrameWidth:
      // The white boxes get a 1-pixel frame to match the outline drawFrame paints.
      if (has(widget, Look::WhiteBox)) return 1;
      break;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
      // Any tagged widget: a pressed button does not shift its label.
      if (lookOf(widget)) return 0;
      break;
    default:
      break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize PanelStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                   const QWidget* widget) const {
  if (type == CT_TabBarTab && has(widget, Look::TabControl)) {
    // Padding and border do not turn with the bar: across is always the width.
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    // Room for an icon, added along the bar: to the width of a horizontal tab, to the height of a
    // vertical one.
    const int iconRoom = tab && !tab->icon.isNull() ? 12 : 0;
    const bool vertical = tab && (tab->shape == QTabBar::RoundedWest || tab->shape == QTabBar::RoundedEast ||
                                  tab->shape == QTabBar::TriangularWest || tab->shape == QTabBar::TriangularEast);
    const QSize withIcon = contents + (vertical ? QSize(0, iconRoom) : QSize(iconRoom, 0));
    // Example: a horizontal tab with a 40 × 14 caption and an icon gets 40 + 12 + 4 = 56 wide and
    // 14 + 6 = 20 tall.
    return withIcon + QSize(2 * (kTabPaddingAcross + 1), 2 * (kTabPaddingAlong + 1));
  }
  return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

void PanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  const std::optional<Look> look = lookOf(widget);
  // Untagged widgets go straight to the base style.
  if (!look) return QProxyStyle::drawPrimitive(element, option, painter, widget);
  switch (element) {
    case PE_FrameTabWidget:
      if (look == Look::TabControl) return drawFrame(painter, option->rect, m_frame, m_background);
      break;
    case PE_FrameFocusRect:
      // Buttons show no focus frame; lists keep the one around their current item.
      if (look != Look::WhiteBox || qobject_cast<const QAbstractButton*>(widget)) return;
      break;
    case PE_PanelButtonCommand:
      if (look == Look::WhiteBox) return drawFrame(painter, option->rect, m_frame, Qt::white);
      if (look == Look::FramedButton) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(m_frame);
        painter->setBrush(m_background);
        // A half-pixel inset puts the antialiased 1-pixel outline on pixel centres inside the
        // button, with corners of radius 2.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
        return;
      }
      break;
    case PE_PanelButtonTool:
    case PE_FrameButtonTool:
      // Picture buttons draw no panel or frame, only their icon.
      if (look == Look::PictureButton) return;
      break;
    case PE_PanelLineEdit:
      if (look == Look::WhiteBox) return drawFrame(painter, option->rect, m_frame, Qt::white);
      break;
    case PE_FrameLineEdit:
    case PE_Frame:
      if (look == Look::WhiteBox) return drawFrame(painter, option->rect, m_frame);
      break;
    default:
      break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void PanelStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  const std::optional<Look> look = lookOf(widget);
  if (!look) return QProxyStyle::drawControl(element, option, painter, widget);
  switch (element) {
    case CE_TabBarTabShape:
      if (look == Look::TabControl) {
        // Selected and hovered tabs both take the white fill, every other tab kTabColour.
        const bool lit = option->state & (State_Selected | State_MouseOver);
        return drawFrame(painter, option->rect, m_frame, lit ? kLitTabColour : kTabColour);
      }
      break;
    case CE_TabBarTabLabel:
      if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option); tab && look == Look::TabControl) {
        QStyleOptionTab label(*tab);
        const int across = kTabPaddingAcross + 1;
        const int along = kTabPaddingAlong + 1;
        // Shrinks the label by the padding plus border that sizeFromContents added, 2 pixels
        // across and 3 along, so the caption keeps its place inside the drawn frame.
        label.rect = tab->rect.adjusted(across, along, -across, -along);
        // The text colour is set on a copy of the option, which leaves the widget's own palette
        // untouched.
        label.palette.setColor(QPalette::WindowText, kTextColour);
        return QProxyStyle::drawControl(element, &label, painter, widget);
      }
      break;
    case CE_PushButtonLabel:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
          button && look == Look::FramedButton) {
        QStyleOptionButton label(*button);
        label.palette.setColor(QPalette::ButtonText, kTextColour);
        return QProxyStyle::drawControl(element, &label, painter, widget);
      }
      break;
    case CE_ShapedFrame:
      if (look == Look::WhiteBox) return drawFrame(painter, option->rect, m_frame);
      break;
    default:
      break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void PanelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
  if (control == CC_ComboBox && has(widget, Look::WhiteBox)) {
    // The combo is drawn as a white framed box plus a down arrow; the base style's combo frame and
    // button are not drawn.
    drawFrame(painter, option->rect, m_frame, Qt::white);
    QStyleOption arrow(*option);
    // subControlRect comes from the base style, so the arrow sits where that style places it.
    arrow.rect = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
    arrow.palette.setColor(QPalette::ButtonText, kTextColour);
    return drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace lz
