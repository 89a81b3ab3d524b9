#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/DialogScope.h"
#include "settings/GlobalKeys.h"
#include "settings/SettingsForm.h"

namespace lz {

struct LoadedSettings;
struct Platform;
class IniFile;
class IniSettingsStore;
class MainWindow;
class SettingsWindow;

// Where the program lives, for the autostart entry and the update check.
struct SettingsSetup {
  std::filesystem::path runDir;
  std::filesystem::path executable;  // the running program's file
  std::filesystem::path configHome;  // the autostart entry goes into <configHome>/autostart
};

// SettingsButton on the main window opens SettingsWindow (one at a time, owned by the main
// window, not modal). Also applies the stored memo and search tab visibility at start.
class SettingsController : public QObject {
  Q_OBJECT
 public:
  // `holdPanel` keeps the panel from hiding itself for as long as the returned object
  // lives; it is held while the window is open. `endProgram` ends the program the ordinary
  // way (for an accepted update).
  SettingsController(MainWindow& mainWindow, Platform& platform, LoadedSettings& current, IniFile& settings,
                     SettingsSetup setup, DialogScopeFactory holdPanel, std::function<void()> endProgram);
  ~SettingsController() override;

  void openSettingsWindow();
  SettingsWindow* settingsWindow() const;

  // Grabs `keys` in place of the old global keys (switched-off entries are not grabbed) when no
  // other program holds any of them; otherwise keeps the old keys and returns the ones held
  // elsewhere, as formatKeyChord texts.
  using GlobalKeysApplier = std::function<std::vector<std::string>(const GlobalKeyTable& keys)>;
  // Without an applier new keys are stored and take effect at the next start.
  void setGlobalKeysApplier(GlobalKeysApplier applier) { m_applyGlobalKeys = std::move(applier); }
  // "快捷键…": the key dialog over the settings window.
  void openGlobalKeysDialog();
  // Told true while the key dialog records a key and false when it stops.
  void setKeyRecordingHook(std::function<void(bool)> hook) { m_keyRecording = std::move(hook); }

  // Shows or hides a fixed tab; the last visible tab is never hidden and no index moves.
  void setTabVisible(int tab, bool visible);

 private:
  void connectWindow();
  void placeBesideMainWindow();
  void applyColourStyle(int styleIndex);
  void browseBrowser();
  void browseRing();
  void save();
  void checkForUpdate();
  bool acceptGlobalKeys(const GlobalKeyTable& keys);
  void releasePanel();

  MainWindow& m_mainWindow;
  Platform& m_platform;
  LoadedSettings& m_current;
  IniFile& m_settings;
  SettingsSetup m_setup;
  DialogScopeFactory m_holdPanel;
  std::function<void()> m_endProgram;
  GlobalKeysApplier m_applyGlobalKeys;
  std::function<void(bool)> m_keyRecording;
  SettingsForm m_form;
  std::unique_ptr<IniSettingsStore> m_store;
  QPointer<SettingsWindow> m_window;
  DialogScope m_hold;
};

}  // namespace lz
