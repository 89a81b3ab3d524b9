#include "shell/MainWindowPanel.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include "shell/MainWindow.h"

namespace lz {

Rect MainWindowPanel::frame() const {
  const QRect r = m_window.frameGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void MainWindowPanel::moveTo(int left, int top) {
  m_window.move(left, top);
}

bool MainWindowPanel::isShown() const {
  // Qt still counts a window as visible when the window manager has unmapped it ("show
  // desktop", a withdraw): the map state the server reports decides, which Qt follows as the
  // window's exposure.
  const QWindow* handle = m_window.windowHandle();
  return m_window.isVisible() && !m_window.isMinimized() && (!handle || handle->isExposed());
}

void MainWindowPanel::setShown(bool shown) {
  m_window.setVisible(shown);
}

bool MainWindowPanel::isMinimised() const {
  return m_minimised || m_window.isMinimized();
}

void MainWindowPanel::showNormal() {
  m_minimised = false;
  // A window withdrawn from outside still counts as visible to Qt: map it again.
  if (m_window.isVisible() && m_window.windowHandle() && !m_window.windowHandle()->isExposed()) m_window.hide();
  m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
  m_window.show();
  m_window.raise();
  m_window.activateWindow();
  // A box still waiting for an answer must not end up under the panel.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &m_window) {
    modal->raise();
    modal->activateWindow();
  }
}

void MainWindowPanel::minimise() {
  // Withdrawn rather than iconified: an iconify request is answered later (or, without a
  // window manager, never), and a late answer would hide the panel again right after the
  // user asked for it. Withdrawn, it has no taskbar button either. A window the window
  // manager iconified leaves that state first, while Qt still counts it as shown: leaving it
  // later, hidden, would map the window behind Qt's back.
  m_minimised = true;
  if (m_window.windowState() & Qt::WindowMinimized)
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
  m_window.hide();
}

bool MainWindowPanel::isProgramWindowAt(int x, int y) const {
  const QWidget* window = QApplication::topLevelAt(QPoint(x, y));
  return window && window != &m_window && window->isVisible();
}

void MainWindowPanel::setWindowTimerRunning(bool running) {
  if (m_watched && !running && m_watchEnds) m_watchEnds();
  m_watched = running;
  if (running)
    m_timer.start(500);
  else
    m_timer.stop();
}

}  // namespace lz
