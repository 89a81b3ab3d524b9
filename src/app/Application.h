#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/AppState.h"
#include "platform/Platform.h"
#include "shell/HotkeyDispatch.h"

class QSystemTrayIcon;

namespace lz {

class LinuxClock;
class LinuxProcesses;
class LinuxShell;
class MainWindow;
class QtUi;
class SingleInstance;
class XcbHotkeys;

// The running program: owns the ports, the shared state and the main window, and runs the
// main window's creation sequence in its fixed order.
class Application : public QObject {
  Q_OBJECT
 public:
  Application();
  ~Application() override;

  // Runs the creation sequence. False when another copy already runs (it was asked to show
  // its window); the caller then ends with code 0 without touching any file.
  bool start();

  MainWindow& mainWindow() { return *m_window; }
  AppState& state() { return m_state; }
  const QString& runDir() const { return m_runDir; }

  void showMainWindow();

 private:
  void registerMainHotkeys();
  void registerVolumeHotkeys();
  void createTrayIcon();
  void placeDesktopShortcut();
  void runHotkeyAction(HotkeyAction action);

  QString m_runDir;
  AppState m_state;
  std::unique_ptr<LinuxClock> m_clock;
  std::unique_ptr<LinuxProcesses> m_processes;
  std::unique_ptr<LinuxShell> m_shell;
  std::unique_ptr<QtUi> m_ui;
  std::unique_ptr<XcbHotkeys> m_hotkeys;
  Platform m_platform;
  std::unique_ptr<SingleInstance> m_singleInstance;
  std::unique_ptr<MainWindow> m_window;
  QSystemTrayIcon* m_tray = nullptr;
  HotkeyDispatcher m_hotkeyDispatcher;
};

}  // namespace lz
