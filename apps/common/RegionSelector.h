#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

namespace lz::tools {

class RegionOverlay;

// Lets the user pick a rectangle of the desktop as it looked when the selection began: every
// screen is frozen into one picture and shown dimmed in an overlay above all windows; the user
// drags a region (its size is shown and a magnifier follows the pointer), moves it by dragging
// inside it, nudges it with the arrow keys (Shift+arrow changes its size), and accepts with
// Enter, Ctrl+C or a double click (with no region drawn: the whole screen under the pointer).
// Esc or a right click cancels. Ctrl+S asks for the picture to be saved when saving is enabled.
//
// The overlay is made once and kept hidden between selections, so a resident tool shows it at
// once. Coordinates are global logical pixels; the picture has the frozen screens' device pixels
// (its devicePixelRatio tells how many per logical pixel).
class RegionSelector : public QObject {
  Q_OBJECT
 public:
  explicit RegionSelector(QObject* parent = nullptr);
  ~RegionSelector() override;

  // Freezes all screens and shows the overlay. False while a selection runs or when no screen
  // could be read.
  [[nodiscard]] bool start();
  // The same over a given picture of the desktop whose top-left pixel lies at `origin` (its
  // devicePixelRatio says how dense its pixels are);
  // `screens` are the monitors' rectangles (empty: the whole picture is one screen).
  [[nodiscard]] bool start(const QImage& desktop, const QPoint& origin, const QVector<QRect>& screens = {});
  void cancel();
  bool isActive() const;
  // Makes the overlay window ahead of the first selection, so that one shows as fast as later.
  void prepare();

  // The overlay's window title (for the window list of the desktop and for tests).
  void setTitle(const QString& title);
  // One line of help shown at the top of the screen under the pointer; empty shows nothing.
  void setHint(const QString& hint);
  void setSaveEnabled(bool enabled);

  // The overlay window; null before the first start.
  QWidget* overlay() const;

 signals:
  void selected(const QImage& image, const QRect& globalRect);
  void saveRequested(const QImage& image, const QRect& globalRect);
  void cancelled();

 private:
  RegionOverlay* ensureOverlay();

  RegionOverlay* m_overlay = nullptr;
  QString m_title;
  QString m_hint;
  bool m_saveEnabled = false;
};

// Pure geometry of a selection, kept apart from the window so it can be checked directly.
namespace region {
// The pixels dragged over from `a` to `b` (the pixel at `b` itself not included), whatever the
// direction: dragging 200 pixels to the right selects 200 columns.
QRect spanned(const QPoint& a, const QPoint& b);
// `rect` moved by `delta`, then pushed back inside `bounds` without changing its size (unless
// it is larger than `bounds`).
QRect movedWithin(const QRect& rect, const QPoint& delta, const QRect& bounds);
// `rect` with its bottom-right corner moved by `delta`; at least 1 × 1 and inside `bounds`.
QRect resizedWithin(const QRect& rect, const QPoint& delta, const QRect& bounds);
// Where a box of `size` goes beside `anchor` (below right, else flipped) so it stays in `bounds`.
QPoint placeBeside(const QPoint& anchor, const QSize& size, const QRect& bounds, int gap);
}  // namespace region

}  // namespace lz::tools
