#include "app/Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QWindow>

#include "app/SingleInstance.h"
#include "platform/Hotkeys.h"
#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/QtUi.h"
#include "platform/linux/XcbHotkeys.h"
#include "shell/DesktopIntegration.h"
#include "shell/ItemListView.h"
#include "shell/MainWindow.h"
#include "shell/StylePictures.h"

namespace lz {

Application::Application()
    : m_runDir(QCoreApplication::applicationDirPath()),
      m_hotkeyDispatcher([this](HotkeyAction action) { runHotkeyAction(action); }) {}

Application::~Application() = default;

bool Application::start() {
  m_state.osBits = detectOsBits();
  m_singleInstance = std::make_unique<SingleInstance>();
  if (m_singleInstance->anotherInstanceRunning()) return false;
  connect(m_singleInstance.get(), &SingleInstance::showRequested, this, &Application::showMainWindow);

  m_clock = std::make_unique<LinuxClock>();
  m_processes = std::make_unique<LinuxProcesses>();
  m_shell = std::make_unique<LinuxShell>(*m_processes);
  m_ui = std::make_unique<QtUi>();
  m_platform = Platform{m_ui.get(), m_clock.get(), m_processes.get(), m_shell.get()};

  m_window = std::make_unique<MainWindow>();
  m_ui->setFallbackOwner(m_window.get());
  m_state.autoHideEnabled = true;
  m_state.leftClickHides = true;
  m_state.dockMargin = 8;

  if (m_state.autorunEnabled) registerAutostart(QCoreApplication::applicationFilePath().toStdString(), configHomeFolder());

  m_window->applyColourStyle(m_state.styleIndex);
  QDir(m_runDir).mkpath(QStringLiteral("file"));

  m_window->workspaceTabs()->setCurrentIndex(MainWindow::kToolsTab);
  registerVolumeHotkeys();
  createTrayIcon();
  m_window->itemList()->setMode(ItemListView::Mode::Icon);
  placeDesktopShortcut();
  registerMainHotkeys();

  m_window->show();
  return true;
}

void Application::registerVolumeHotkeys() {
  m_hotkeys = std::make_unique<XcbHotkeys>();
  m_hotkeys->setHandler([this](int id) { m_hotkeyDispatcher.onHotkey(id, m_state, m_window->isVisible()); });
  const int arrows[] = {38, 40, 39, 37};  // Up, Down, Right, Left
  for (std::size_t i = 0; i < 4; ++i) m_state.volumeHotkeyIds[i] = m_hotkeys->registerHotkey(kModControl, arrows[i]);
}

void Application::registerMainHotkeys() {
  m_state.hotkeyShowId = m_hotkeys->registerHotkey(kModShift, 75);
  m_state.hotkeyF1Id = m_hotkeys->registerHotkey(0, 112);
  m_state.hotkeyF2Id = m_hotkeys->registerHotkey(0, 113);
  m_state.hotkeyF3Id = m_hotkeys->registerHotkey(0, 114);
  m_state.hotkeyF4Id = m_hotkeys->registerHotkey(0, 115);
}

void Application::createTrayIcon() {
  // Desktops without a notification area still reach the panel by hotkey, middle button or
  // a second start.
  m_tray = new QSystemTrayIcon(pictures::programIcon(), this);
  m_tray->setToolTip(QStringLiteral("岚舟工具箱"));
  if (QSystemTrayIcon::isSystemTrayAvailable()) m_tray->show();
}

void Application::placeDesktopShortcut() {
  lz::placeDesktopShortcut(QCoreApplication::applicationFilePath().toStdString(),
                           desktopFolder(homeFolder(), configHomeFolder()));
}

void Application::showMainWindow() {
  // A window withdrawn from outside still counts as visible to Qt: map it again.
  if (m_window->isVisible() && m_window->windowHandle() && !m_window->windowHandle()->isExposed()) m_window->hide();
  m_window->show();
  m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
  m_window->raise();
  m_window->activateWindow();
}

void Application::runHotkeyAction(HotkeyAction action) {
  switch (action) {
    case HotkeyAction::ShowWindow: showMainWindow(); break;
    default: break;
  }
}

}  // namespace lz
