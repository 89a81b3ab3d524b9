/*
 * Freezes the whole desktop into one picture and lets the user choose a rectangle of it.
 * RegionSelector gathers the screens, grabs the picture and hands it to a RegionOverlay that is
 * kept hidden between uses. The overlay turns mouse and key events into m_selection through the
 * region:: clamping helpers, and paints the dimmed picture, the clear region, a size label, a hint
 * and a magnifier. On finish it copies the chosen device pixels to a callback, which
 * RegionSelector turns into its signals.
 */
#include "common/RegionSelector.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "platform/linux/ScreenPixels.h"

namespace lz::tools {

namespace region {

// Width and height are plain differences, so the end pixel is left out: dragging from (210, 60)
// back to (10, 10) gives QRect(10, 10, 200, 50).
QRect spanned(const QPoint& a, const QPoint& b) {
  const QPoint topLeft(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
  return QRect(topLeft, QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

// Right and bottom are pushed back before left and top, so a rect wider than bounds ends flush
// left: width 120 in bounds 0..99 ends up at 0..119.
QRect movedWithin(const QRect& rect, const QPoint& delta, const QRect& bounds) {
  QRect moved = rect.translated(delta);
  if (moved.right() > bounds.right()) moved.moveRight(bounds.right());
  if (moved.bottom() > bounds.bottom()) moved.moveBottom(bounds.bottom());
  if (moved.left() < bounds.left()) moved.moveLeft(bounds.left());
  if (moved.top() < bounds.top()) moved.moveTop(bounds.top());
  return moved;
}

// The top-left corner stays put; the 1-pixel floor keeps Shift+Left from emptying a one-pixel
// region, and the intersection trims any growth past bounds.
QRect resizedWithin(const QRect& rect, const QPoint& delta, const QRect& bounds) {
  QRect resized = rect;
  resized.setWidth(std::max(1, rect.width() + delta.x()));
  resized.setHeight(std::max(1, rect.height() + delta.y()));
  return resized.intersected(bounds);
}

// bounds.right() + 1 is the first column outside, so a box may end exactly on the edge. With
// anchor x 1900, width 138, gap 20 and bounds 0..1919, 1920 + 138 passes 1920, so x flips to 1742.
// The std::max keeps the clamp's limits ordered when the box is larger than bounds.
QPoint placeBeside(const QPoint& anchor, const QSize& size, const QRect& bounds, int gap) {
  int x = anchor.x() + gap;
  int y = anchor.y() + gap;
  if (x + size.width() > bounds.right() + 1) x = anchor.x() - gap - size.width();
  if (y + size.height() > bounds.bottom() + 1) y = anchor.y() - gap - size.height();
  x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() + 1 - size.width()));
  y = std::clamp(y, bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - size.height()));
  return {x, y};
}

}  // namespace region

namespace {

constexpr int kMagnifiedPixels = 17;  // odd, so one pixel sits in the middle
// The zoomed square is 17 × 8 = 136 pixels on a side.
constexpr int kZoom = 8;
// The keyboard grab is retried every 20 ms for at most 3 s after begin().
constexpr int kGrabRetryMs = 20;
constexpr int kGrabGiveUpMs = 3000;
const QColor kFrameColor(30, 144, 255);

}  // namespace

// The full-screen window of one selection. Coordinates inside it are logical pixels relative to
// `m_origin`, the top-left corner of the whole desktop; the frozen picture keeps the screen's
// device pixels (`m_ratio` of them per logical pixel), and so does what it hands out.
class RegionOverlay : public QWidget {
 public:
  enum class Outcome { Accept, Save, Cancel };
  using Finish = std::function<void(Outcome, const QImage&, const QRect&)>;

  // Bypassing the window manager keeps the overlay undecorated and exactly over the desktop. Mouse
  // tracking lets the magnifier follow a pointer with no button held, and opaque painting is
  // allowed because paintEvent covers every exposed pixel.
  explicit RegionOverlay(Finish finish)
      : QWidget(nullptr,
                Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
        m_finish(std::move(finish)) {
    setObjectName(QStringLiteral("RegionOverlay"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_grabTimer.setInterval(kGrabRetryMs);
    connect(&m_grabTimer, &QTimer::timeout, this, [this] { tryGrabKeyboard(); });
  }

  // Resets all per-selection state, since one overlay serves every selection. Screens become
  // overlay-local, and an empty list is replaced by the whole picture so screenAt() always has a
  // first screen. The window's logical size is the picture's size over its ratio: 3840 device
  // pixels at ratio 2 give 1920.
  void begin(const QImage& desktop, const QPoint& origin, const QVector<QRect>& screens) {
    m_frozen = desktop.convertToFormat(QImage::Format_RGB32);
    m_ratio = desktop.devicePixelRatio();
    m_frozen.setDevicePixelRatio(m_ratio);
    m_dimmed = m_frozen.copy();
    {
      QPainter painter(&m_dimmed);
      // The dim goes on a copy, so the frozen picture keeps its true colours for the region and
      // the magnifier.
      painter.fillRect(m_dimmed.rect(), QColor(0, 0, 0, 110));
    }
    m_origin = origin;
    m_screens.clear();
    for (const QRect& screen : screens) m_screens.push_back(screen.translated(-origin));
    const QSize logicalSize = m_frozen.deviceIndependentSize().toSize();
    if (m_screens.isEmpty()) m_screens.push_back(QRect(QPoint(), logicalSize));
    m_selection = QRect();
    m_mode = Mode::Idle;
    m_pointer = QCursor::pos() - origin;
    setGeometry(QRect(origin, logicalSize));
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    m_grabStarted.start();
    tryGrabKeyboard();
  }

  void end() {
    m_grabTimer.stop();
    if (QWindow* window = windowHandle()) window->setKeyboardGrabEnabled(false);
    hide();
    m_frozen = QImage();
    m_dimmed = QImage();
  }

  void setHint(const QString& hint) { m_hint = hint; }
  void setSaveEnabled(bool enabled) { m_saveEnabled = enabled; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // Source rectangles go through devicePixels() because the pictures keep the screen's
    // resolution while the painter works in logical pixels.
    painter.drawImage(event->rect(), m_dimmed, devicePixels(event->rect()));
    if (!m_selection.isEmpty()) {
      painter.drawImage(m_selection, m_frozen, devicePixels(m_selection));
      painter.setPen(QPen(kFrameColor, 1));
      painter.setBrush(Qt::NoBrush);
      // A 1-pixel pen outlines one pixel past the right and bottom edges, so moving only the
      // top-left makes the frame surround the region: (10, 10, 100, 50) is framed at columns 9 and
      // 110.
      painter.drawRect(m_selection.adjusted(-1, -1, 0, 0));
      drawSizeLabel(painter);
    }
    drawHint(painter);
    if (m_mode != Mode::Move) drawMagnifier(painter);
  }

  void mousePressEvent(QMouseEvent* event) override {
    const QPoint pos = event->position().toPoint();
    m_pointer = pos;
    if (event->button() == Qt::RightButton) {
      finish(Outcome::Cancel);
      return;
    }
    if (event->button() != Qt::LeftButton) return;
    m_pressPos = pos;
    // A press inside the region starts a move; anywhere else it only arms a new region, which
    // replaces the old one once the pointer travels.
    if (!m_selection.isEmpty() && m_selection.contains(pos)) {
      m_mode = Mode::Move;
      m_moveStart = m_selection;
    } else {
      m_mode = Mode::Pressed;
    }
    update();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint pos = event->position().toPoint();
    m_pointer = pos;
    switch (m_mode) {
      case Mode::Pressed:
        // A click without a drag keeps the region drawn before (a double click accepts it).
        if ((pos - m_pressPos).manhattanLength() < 2) break;
        // Two pixels of travel start a region, and falling through draws its first rectangle on
        // this same move.
        m_mode = Mode::Create;
        [[fallthrough]];
      case Mode::Create:
        m_selection = region::spanned(m_pressPos, pos).intersected(rect());
        break;
      case Mode::Move:
        m_selection = region::movedWithin(m_moveStart, pos - m_pressPos, rect());
        break;
      case Mode::Idle:
        break;
    }
    // The four-way cursor shows while moving and when hovering over the region with no button
    // held.
    setCursor(m_mode == Mode::Move || (m_mode == Mode::Idle && m_selection.contains(pos)) ? Qt::SizeAllCursor
                                                                                          : Qt::CrossCursor);
    update();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    m_mode = Mode::Idle;
    update();
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) finish(Outcome::Accept);
  }

  // Handled keys return or reach the arrow code below; a plain C or S is swallowed, and other keys
  // go to QWidget.
  void keyPressEvent(QKeyEvent* event) override {
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QPoint delta;
    switch (event->key()) {
      case Qt::Key_Escape:
        finish(Outcome::Cancel);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        finish(Outcome::Accept);
        return;
      case Qt::Key_C:
        if (control) finish(Outcome::Accept);
        return;
      case Qt::Key_S:
        if (control && m_saveEnabled) finish(Outcome::Save);
        return;
      case Qt::Key_Left:
        delta = {-1, 0};
        break;
      case Qt::Key_Right:
        delta = {1, 0};
        break;
      case Qt::Key_Up:
        delta = {0, -1};
        break;
      case Qt::Key_Down:
        delta = {0, 1};
        break;
      default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_selection.isEmpty()) {
      // Before a region exists the arrows steer the pointer pixel by pixel, with the magnifier.
      QCursor::setPos(QCursor::pos() + delta);
      m_pointer += delta;
    } else if (shift) {
      m_selection = region::resizedWithin(m_selection, delta, rect());
    } else {
      m_selection = region::movedWithin(m_selection, delta, rect());
    }
    update();
  }

 private:
  enum class Mode { Idle, Pressed, Create, Move };

  // Called by begin() and then by m_grabTimer, which starts on the first failure and stops on
  // success or after kGrabGiveUpMs, giving at most about 150 retries.
  void tryGrabKeyboard() {
    // The key that started the selection may still be held under another client's grab;
    // keep asking until it is released.
    QWindow* window = windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) {
      m_grabTimer.stop();
      return;
    }
    if (m_grabStarted.elapsed() > kGrabGiveUpMs)
      m_grabTimer.stop();
    else if (!m_grabTimer.isActive())
      m_grabTimer.start();
  }

  // Returns the first screen holding pos; for a pos in a gap between screens it returns the first
  // screen, which begin() ensures exists.
  QRect screenAt(const QPoint& pos) const {
    for (const QRect& screen : m_screens)
      if (screen.contains(pos)) return screen;
    return m_screens.front();
  }

  // Accept or Save with no region takes the whole screen under the pointer. The picture is copied
  // before end() frees m_frozen, and the callback runs after end(), so isActive() is already false
  // and a handler may start the next selection.
  void finish(Outcome outcome) {
    QRect chosen = m_selection;
    if (outcome != Outcome::Cancel && chosen.isEmpty()) chosen = screenAt(m_pointer).intersected(rect());
    QImage picture = outcome == Outcome::Cancel ? QImage() : m_frozen.copy(devicePixels(chosen));
    picture.setDevicePixelRatio(m_ratio);
    const QRect global = chosen.translated(m_origin);
    end();
    m_finish(outcome, picture, global);
  }

  void drawSizeLabel(QPainter& painter) {
    // The size of the picture the selection gives, which on a scaled screen is not the size the
    // overlay draws it at.
    const QSize size = devicePixels(m_selection).size();
    const QString text = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
    const QFontMetrics metrics(font());
    const QSize box(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
    // Placed 4 pixels above the region, or 4 pixels inside its top edge when that would rise past
    // the top of its screen.
    QPoint at(m_selection.left(), m_selection.top() - box.height() - 4);
    if (at.y() < screenAt(m_selection.topLeft()).top()) at.setY(m_selection.top() + 4);
    const QRect label(at, box);
    painter.fillRect(label, QColor(0, 0, 0, 190));
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
  }

  // Centred 12 pixels below the top of the pointer's screen, and skipped when the pointer or the
  // region overlaps it, so it never covers what is being chosen.
  void drawHint(QPainter& painter) {
    if (m_hint.isEmpty()) return;
    const QRect screen = screenAt(m_pointer);
    const QFontMetrics metrics(font());
    const QSize box(metrics.horizontalAdvance(m_hint) + 24, metrics.height() + 12);
    const QRect area(QPoint(screen.center().x() - box.width() / 2, screen.top() + 12), box);
    if (area.contains(m_pointer) || area.intersects(m_selection)) return;
    painter.fillRect(area, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, m_hint);
  }

  // The box adds a 1-pixel border to the 136-pixel square and two text lines below it, and is
  // placed 20 pixels from the pointer within its screen.
  void drawMagnifier(QPainter& painter) {
    if (!rect().contains(m_pointer)) return;
    const int side = kMagnifiedPixels * kZoom;
    const QFontMetrics metrics(font());
    const int textHeight = metrics.height() * 2 + 8;
    const QSize box(side + 2, side + 2 + textHeight);
    const QPoint at = region::placeBeside(m_pointer, box, screenAt(m_pointer), 20);
    const QRect frame(at, box);
    painter.fillRect(frame, QColor(0, 0, 0, 200));
    const QRect zoomed(at + QPoint(1, 1), QSize(side, side));
    const int half = kMagnifiedPixels / 2;
    // The pointer's device pixel sits in the middle, with 8 source pixels on each side.
    const QPoint pixel = devicePixels(QRect(m_pointer, QSize(1, 1))).topLeft();
    const QRect source(pixel - QPoint(half, half), QSize(kMagnifiedPixels, kMagnifiedPixels));
    painter.fillRect(zoomed, Qt::black);
    // Source pixels outside the picture stay black: only the overlap is drawn, offset by its place
    // in the source. With the pointer at device (3, 3), the source starts at (-5, -5), and the
    // visible 12 × 12 is drawn 40 pixels in.
    const QRect visible = source.intersected(m_frozen.rect());
    if (!visible.isEmpty()) {
      const QRect target(zoomed.topLeft() + (visible.topLeft() - source.topLeft()) * kZoom, visible.size() * kZoom);
      painter.drawImage(target, m_frozen, visible);
    }
    painter.setPen(QPen(QColor(30, 144, 255, 160), 1));
    // The crosshair stops one pixel short of the middle cell, which gets a white outline instead,
    // so the examined pixel stays unpainted.
    const QRect middle(zoomed.topLeft() + QPoint(half, half) * kZoom, QSize(kZoom, kZoom));
    painter.drawLine(zoomed.left(), middle.center().y(), middle.left() - 1, middle.center().y());
    painter.drawLine(middle.right() + 1, middle.center().y(), zoomed.right(), middle.center().y());
    painter.drawLine(middle.center().x(), zoomed.top(), middle.center().x(), middle.top() - 1);
    painter.drawLine(middle.center().x(), middle.bottom() + 1, middle.center().x(), zoomed.bottom());
    painter.setPen(Qt::white);
    painter.drawRect(middle.adjusted(0, 0, -1, -1));
    // The frame shows the magnifier on dark screens too.
    painter.setPen(QColor(255, 255, 255, 140));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    // Shows global logical coordinates, with the colour of the frozen device pixel, or black
    // outside the picture.
    const QPoint global = m_pointer + m_origin;
    const QColor colour = m_frozen.rect().contains(pixel) ? m_frozen.pixelColor(pixel) : QColor(Qt::black);
    const QString text = QStringLiteral("%1, %2\nRGB %3, %4, %5")
                             .arg(global.x())
                             .arg(global.y())
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue());
    painter.drawText(QRect(at.x() + 6, zoomed.bottom() + 4, side - 10, textHeight - 4), Qt::AlignLeft | Qt::AlignTop,
                     text);
  }

  QRect devicePixels(const QRect& logical) const { return devicePixelsOf(logical, m_ratio); }

  Finish m_finish;
  qreal m_ratio = 1.0;
  QImage m_frozen;
  QImage m_dimmed;
  QPoint m_origin;
  QVector<QRect> m_screens;
  // In overlay coordinates and kept inside rect() by each change; empty means no region yet.
  QRect m_selection;
  Mode m_mode = Mode::Idle;
  // The pointer and region at the press; each move is computed from them rather than from the last
  // step, so clamping never accumulates.
  QPoint m_pressPos;
  QRect m_moveStart;
  QPoint m_pointer;
  QString m_hint;
  bool m_saveEnabled = false;
  QTimer m_grabTimer;
  QElapsedTimer m_grabStarted;
};

RegionSelector::RegionSelector(QObject* parent) : QObject(parent) {}

RegionSelector::~RegionSelector() {
  delete m_overlay;
}

// Built once and kept; the stored title, hint and save flag are applied here since the setters may
// run before an overlay exists.
RegionOverlay* RegionSelector::ensureOverlay() {
  if (m_overlay) return m_overlay;
  m_overlay = new RegionOverlay([this](RegionOverlay::Outcome outcome, const QImage& image, const QRect& rect) {
    switch (outcome) {
      case RegionOverlay::Outcome::Accept:
        emit selected(image, rect);
        break;
      case RegionOverlay::Outcome::Save:
        emit saveRequested(image, rect);
        break;
      case RegionOverlay::Outcome::Cancel:
        emit cancelled();
        break;
    }
  });
  m_overlay->setWindowTitle(m_title);
  m_overlay->setHint(m_hint);
  m_overlay->setSaveEnabled(m_saveEnabled);
  return m_overlay;
}

bool RegionSelector::start() {
  if (isActive()) return false;
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return false;
  QRect desktop;
  QVector<QRect> rects;
  for (QScreen* screen : screens) {
    desktop |= screen->geometry();
    rects.push_back(screen->geometry());
  }
  // All X screens of a desktop share one root window: one read of it freezes every monitor at
  // the same moment.
  const QPixmap shot =
      QGuiApplication::primaryScreen()->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height());
  if (shot.isNull()) return false;
  // Kept at the screen's own resolution: a scaled screen shows more pixels than logical ones,
  // and a capture or a recognition needs every one of them.
  QImage picture = shot.toImage();
  // Measured from the grab itself: 1920 logical pixels read as 3840 give ratio 2.
  picture.setDevicePixelRatio(static_cast<qreal>(picture.width()) / desktop.width());
  return start(picture, desktop.topLeft(), rects);
}

bool RegionSelector::start(const QImage& desktop, const QPoint& origin, const QVector<QRect>& screens) {
  if (isActive() || desktop.isNull()) return false;
  ensureOverlay()->begin(desktop, origin, screens);
  return true;
}

void RegionSelector::prepare() {
  RegionOverlay* overlay = ensureOverlay();
  // Creates the native window and resolves style and font now, so the first begin() does not pay
  // for them.
  overlay->winId();
  overlay->ensurePolished();
  // The first text drawn loads the fonts and the first screen read sets up the transfer; both
  // take far longer than a selection should, so they happen here.
  QImage scratch(32, 32, QImage::Format_RGB32);
  QPainter painter(&scratch);
  painter.setFont(overlay->font());
  painter.drawText(scratch.rect(), m_hint + QStringLiteral("0123456789 ×,RGB"));
  if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0, 0, 0, 1, 1);
}

// Only a running selection is ended and reported; when idle, nothing is emitted.
void RegionSelector::cancel() {
  if (!isActive()) return;
  m_overlay->end();
  emit cancelled();
}

bool RegionSelector::isActive() const {
  return m_overlay && m_overlay->isVisible();
}

void RegionSelector::setTitle(const QString& title) {
  m_title = title;
  if (m_overlay) m_overlay->setWindowTitle(title);
}

void RegionSelector::setHint(const QString& hint) {
  m_hint = hint;
  if (m_overlay) m_overlay->setHint(hint);
}

void RegionSelector::setSaveEnabled(bool enabled) {
  m_saveEnabled = enabled;
  if (m_overlay) m_overlay->setSaveEnabled(enabled);
}

QWidget* RegionSelector::overlay() const {
  return m_overlay;
}

}  // namespace lz::tools
