#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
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
class QWidget;

namespace lz {

class AutoHide;
class FolderTabsController;
class Hotkeys;
class IniFile;
class IniSettingsStore;
class KeySender;
class MainWindow;
class MainWindowPanel;
class MemoController;
class MonitorController;
class MouseWatch;
class Panel;
class RecordTable;
class SearchPageController;
class SettingsController;
class ShutdownController;
class ToolActions;
class VersionCheckThread;
class VolumeController;
class WebSearchController;
class WorkspaceController;

// The services the program borrows for its whole run; main builds them for this desktop and a
// test from fakes.
struct AppPorts {
  Platform& platform;
  Hotkeys& hotkeys;
  MouseWatch& mouseWatch;
  KeySender& keySender;
  // Told the main window once it exists: boxes asked for while no window of the program is
  // active open over it.
  std::function<void(QWidget*)> setDialogOwner;
};

// Where the program lives and writes.
struct AppPaths {
  std::filesystem::path runDir;
  std::filesystem::path executable;
  // The user's configuration folder (autostart entries) and desktop folder.
  std::filesystem::path configHome;
  std::filesystem::path desktop;
};

// The running program: owns the settings, the tables, the main window and its controllers, and
// runs the main window's creation sequence in its fixed order over ports it borrows.
class Application : public QObject {
  Q_OBJECT
 public:
  Application(AppPorts ports, AppPaths paths);
  ~Application() override;

  // Runs the creation sequence; the ports and the run folder must outlive the application.
  void start();
  // A second start of the program asked for the panel.
  void showPanel();
  // A termination signal: ends the program as 退出程序 does, without asking; one that arrives
  // while the start is still running waits for its end.
  void quitOnSignal();

  MainWindow& mainWindow() { return *m_window; }
  Panel& panel() { return *m_panel; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createPanel();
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
  // Grabs `keys` in place of the held ones; returns the keys another program holds.
  std::vector<std::string> holdGlobalKeys(const GlobalKeyTable& keys);
  // The chords of `keys` the panel would take (or, with `onlyHeld`, holds now).
  std::vector<KeyChord> keysInUse(const GlobalKeyTable& keys, bool onlyHeld) const;
  // The header's key line and the tool buttons' hover texts follow the keys held.
  void showKeysInForce();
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
  void cleanUpForQuit();
  void quit();
  bool m_started = false;
  bool m_quitWhenStarted = false;
  bool m_quitting = false;
  void runHotkeyAction(HotkeyAction action);
  AutoHide& autoHide();

  AppPorts m_ports;
  Platform& m_platform;
  const AppPaths m_paths;
  const std::filesystem::path m_runDir;
  // The settings as loaded at start and updated by the settings window when it saves.
  LoadedSettings m_currentSettings;
  ToolLists m_toolLists;
  std::unique_ptr<IniFile> m_settings;
  std::unique_ptr<RecordTable> m_tools;
  std::unique_ptr<RecordTable> m_memoTable;
  bool m_memoTableKept = true;  // false while the memo table is a stand-in in memory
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
  std::unique_ptr<QSystemTrayIcon> m_tray;
  // The controllers, in the order start() creates them. Most make themselves QObject children
  // of the main window (for its lookups and event filters) but are owned here all the same, so
  // they go before the window, in reverse order, while everything they use still exists.
  std::unique_ptr<WorkspaceController> m_workspace;
  std::unique_ptr<ToolActions> m_toolActions;
  std::unique_ptr<FolderTabsController> m_folders;
  std::unique_ptr<MemoController> m_memos;
  std::unique_ptr<SearchPageController> m_search;
  std::unique_ptr<ShutdownController> m_shutdown;
  std::unique_ptr<WebSearchController> m_webSearch;
  std::unique_ptr<VolumeController> m_volume;
  std::unique_ptr<SettingsController> m_settingsWindow;
  // Declared last: destroyed first, while the state, the settings and the ports they use
  // still exist.
  std::unique_ptr<IniSettingsStore> m_settingsStore;
  std::unique_ptr<VersionCheckThread> m_versionCheck;
  std::unique_ptr<MonitorController> m_monitor;
  HotkeyDispatcher m_hotkeyDispatcher;
  GlobalKeyTable m_heldKeys{};
};

}  // namespace lz
