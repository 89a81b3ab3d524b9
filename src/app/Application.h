#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "settings/GlobalKeys.h"
#include "settings/StartupSettings.h"
#include "shell/HotkeyDispatch.h"
#include "tools/ToolCleanup.h"

class QMenu;
class QSystemTrayIcon;

namespace lz {

class AutoHide;
class IniFile;
class IniSettingsStore;
class VersionCheckThread;
class FolderTabsController;
class LinuxClock;
class LinuxFileIcons;
class LinuxMixer;
class LinuxSoundPlayer;
class SearchPageController;
class VolumeController;
class LinuxProcesses;
class LinuxShell;
class LinuxSystemInfo;
class MonitorController;
class MainWindow;
class MainWindowPanel;
class Panel;
class QtClipboard;
class QtUi;
class RecordTable;
class SingleInstance;
class WorkspaceController;
class XcbHotkeys;
class XcbMouseWatch;
class ToolActions;
class XTestKeySender;

// The running program: owns the ports, the shared state, the tables and the main window, and
// runs the main window's creation sequence in its fixed order.
class Application : public QObject {
  Q_OBJECT
 public:
  Application();
  ~Application() override;

  // Runs the creation sequence. False when another copy already runs (it was asked to show
  // its window); the caller then ends with code 0 without touching any file.
  [[nodiscard]] bool start();

  MainWindow& mainWindow() { return *m_window; }
  Panel& panel() { return *m_panel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createPorts();
  void loadSettings();
  void deploy();
  void openTables();
  void createWorkspace();
  void applySavedGeometry();
  void createTrayIcon();
  void placeDesktopShortcut();
  void registerMainHotkeys();
  // Grabs the chosen global keys instead of the ones held now; returns those another program
  // holds, by name.
  std::vector<std::string> applyGlobalKeys(const GlobalKeyTable& keys);
  void releaseTextKeysWhileTyping();
  void startMouseWatch();
  void startVersionCheck();
  void connectPanelControls();
  void createQuickActions();
  void createToolActions();
  void startMemos();
  std::optional<std::string> launchSiblingTool(const std::string& idlePath);
  void onProcessWatchTimer();

  void holdAutoHideWhileOpen(QMenu& menu);
  void deferAutoHideReleases();
  void watchWindowEvents();
  void onWindowTimer();
  void chooseAvatar();
  void loadAvatar(const QString& path);
  void cleanUpForQuit();
  void quit();
  void runHotkeyAction(HotkeyAction action);
  AutoHide& autoHide();

  QString m_runDir;
  // The settings as loaded at start and updated by the settings window when it saves.
  LoadedSettings m_currentSettings;
  ToolLists m_toolLists;
  std::unique_ptr<LinuxClock> m_clock;
  std::unique_ptr<LinuxProcesses> m_processes;
  std::unique_ptr<LinuxShell> m_shell;
  std::unique_ptr<LinuxSystemInfo> m_systemInfo;
  std::unique_ptr<LinuxFileIcons> m_fileIcons;
  std::unique_ptr<QtClipboard> m_clipboard;
  std::unique_ptr<LinuxMixer> m_mixer;
  std::unique_ptr<LinuxSoundPlayer> m_soundPlayer;
  std::unique_ptr<QtUi> m_ui;
  std::unique_ptr<XcbHotkeys> m_hotkeys;
  std::unique_ptr<XcbMouseWatch> m_mouseWatch;
  std::unique_ptr<XTestKeySender> m_keySender;
  Platform m_platform;
  std::unique_ptr<SingleInstance> m_singleInstance;
  std::unique_ptr<IniFile> m_settings;
  std::unique_ptr<RecordTable> m_tools;
  std::unique_ptr<RecordTable> m_memos;
  // Before the window: the panel's auto-hide outlives the controllers the window owns.
  std::unique_ptr<Panel> m_panel;
  std::unique_ptr<MainWindow> m_window;
  // Polls the pointer only while it rests on the avatar or the monitor strip is open.
  QTimer m_windowTimer;
  // Gives a sibling tool its ".dll" name back once its program has ended.
  QTimer m_processWatchTimer;
  // Saves the geometry once a move or resize of the visible panel has come to rest.
  QTimer m_geometrySave;
  std::unique_ptr<MainWindowPanel> m_panelWindow;
  QSystemTrayIcon* m_tray = nullptr;
  std::unique_ptr<WorkspaceController> m_workspace;
  std::unique_ptr<FolderTabsController> m_folders;
  std::unique_ptr<ToolActions> m_toolActions;
  // Children of the main window, which deletes them.
  SearchPageController* m_search = nullptr;
  VolumeController* m_volume = nullptr;
  // Declared last: destroyed first, while the state, the settings and the ports they use
  // still exist.
  std::unique_ptr<IniSettingsStore> m_settingsStore;
  std::unique_ptr<VersionCheckThread> m_versionCheck;
  std::unique_ptr<MonitorController> m_monitor;
  HotkeyDispatcher m_hotkeyDispatcher;
};

}  // namespace lz
