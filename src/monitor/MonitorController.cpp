/*
 * Keeps one strip window at a time for the main window, remembers where the user last placed it,
 * and opens or closes it from the half-second hover check. The strip is held through a QPointer,
 * so a strip that has been deleted leaves m_window null. m_open and m_keepOpen follow the strip's
 * signals, and each signal handler first checks that the signal comes from the current strip. Trim
 * results arrive from the trimmer's worker and are queued back to this object's thread.
 */
#include "monitor/MonitorController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "monitor/MonitorDocking.h"
#include "monitor/MonitorWindow.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

MonitorRect toMonitorRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

MonitorController::MonitorController(const LoadedSettings& settings, SystemInfo& system, QObject* parent)
    : QObject(parent), m_settings(settings), m_system(system), m_trimmer(system, [this](const TrimReport& report) {
        // From the trim's worker thread over to the strip, if it is still open then.
        QMetaObject::invokeMethod(
            this,
            [this, report] {
              // window() is asked when the queued call runs, so a report for a strip closed in
              // between is dropped.
              if (MonitorWindow* strip = window()) strip->trimFinished(report);
            },
            Qt::QueuedConnection);
      }) {}

MonitorController::~MonitorController() {
  delete m_window;
}

void MonitorController::followAvatarHover(bool pointerOverAvatar, const QRect& mainWindow, const QRect& avatarFrame) {
  bool towardsStrip = false;
  // The pointer is measured only while a strip is open and the pointer is off the avatar;
  // otherwise towardsStrip stays false.
  if (MonitorWindow* strip = window(); strip && !pointerOverAvatar) {
    const QPoint cursor = QCursor::pos();
    const MonitorPoint pointer{cursor.x(), cursor.y()};
    const MonitorRect stripRect = toMonitorRect(strip->frameGeometry());
    if (pointerOverStrip(pointer, stripRect)) strip->keepOpen();
    // The avatar frame is in main-window coordinates. It is shifted by the main window's top-left
    // into screen coordinates to compare with the strip.
    const MonitorRect avatar = toMonitorRect(avatarFrame.translated(mainWindow.topLeft()));
    towardsStrip = pointerBetweenAvatarAndStrip(pointer, avatar, stripRect);
  }
  switch (monitorHoverAction(m_open, m_keepOpen, pointerOverAvatar, towardsStrip)) {
    case MonitorHoverAction::Open:
      open(mainWindow, avatarFrame);
      break;
    case MonitorHoverAction::Close:
      close();
      break;
    case MonitorHoverAction::None:
      break;
  }
}

void MonitorController::open(const QRect& mainWindow, const QRect& avatarFrame) {
  if (isOpen()) return;
  // A strip closed a moment ago may still wait for its deferred deletion; it goes on its own.
  m_window = new MonitorWindow(m_settings.transparencyLevel, m_state, m_system,
                               [this] { return m_trimmer.trimAllWorkingSets(); });
  m_open = true;
  m_keepOpen = false;
  MonitorWindow* strip = m_window;
  // Each handler captures its own strip and ignores it once m_window points to a newer one, so an
  // old strip closing late cannot reset the new strip's state.
  connect(strip, &MonitorWindow::keptOpenChanged, this, [this, strip] {
    if (strip == m_window) m_keepOpen = true;
  });
  connect(strip, &MonitorWindow::closed, this, [this, strip] {
    if (strip != m_window) return;
    m_open = false;
    m_keepOpen = false;
  });
  connect(m_window, &MonitorWindow::placed, this, [this](QPoint topLeft) { m_placed = topLeft; });
  QPoint place;
  if (m_placed) {
    // Kept on the screen, in case the screen has shrunk since.
    place = *m_placed;
    const QScreen* screen = QGuiApplication::screenAt(place);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->geometry();
      // The upper bound is the last x at which the whole strip fits: on a screen from 0 to 1919, a
      // 200-pixel strip saved at x 1800 moves to 1720. std::max keeps the bound at the left edge
      // when the strip is wider than the screen.
      place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - m_window->width())));
      place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - m_window->height())));
    }
  } else {
    const MonitorPoint beside =
        monitorWindowPlacement(toMonitorRect(mainWindow), toMonitorRect(avatarFrame), m_window->width());
    place = {beside.x, beside.y};
  }
  m_window->move(place);
  m_window->show();
}

void MonitorController::close() {
  // This only asks the strip to close; m_open is cleared later by its closed signal.
  if (m_window) m_window->close();
}

bool MonitorController::isOpen() const {
  // Both conditions are needed: the pointer goes null once the strip is deleted, and m_open turns
  // false once the strip has signalled closed.
  return m_window && m_open;
}

MonitorWindow* MonitorController::window() const {
  return isOpen() ? m_window.data() : nullptr;
}

}  // namespace lz
