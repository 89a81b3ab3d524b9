#include "monitor/MonitorController.h"

#include "app/AppState.h"
#include "monitor/MonitorDocking.h"
#include "monitor/MonitorWindow.h"

namespace lz {
namespace {

MonitorRect toMonitorRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

MonitorController::MonitorController(AppState& app, SystemInfo& system, QObject* parent)
    : QObject(parent), m_app(app), m_system(system), m_trimmer(system) {}

MonitorController::~MonitorController() {
  delete m_window;
}

void MonitorController::followAvatarHover(bool pointerOverAvatar, const QRect& mainWindow, const QRect& avatarFrame) {
  switch (monitorHoverAction(m_app, pointerOverAvatar)) {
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
  m_window = new MonitorWindow(m_app, m_state, m_system, [this] { m_trimmer.trimAllWorkingSets(); });
  MonitorPoint place = monitorWindowPlacement(toMonitorRect(mainWindow), toMonitorRect(avatarFrame), m_window->width());
  m_window->move(place.x, place.y);
  m_window->show();
}

void MonitorController::close() {
  if (m_window) m_window->close();
}

bool MonitorController::isOpen() const {
  return m_window && m_app.monitorWindowOpen;
}

MonitorWindow* MonitorController::window() const {
  return isOpen() ? m_window.data() : nullptr;
}

}  // namespace lz
