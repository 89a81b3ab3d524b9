#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/TabLayout.h"

namespace lz {

struct LoadedSettings;
class IniFile;
class Ui;

// What the settings window's controls show.
struct SettingsFormValues {
  bool defaultRing = true;      // DefaultRingCheck
  bool defaultBrowser = false;  // DefaultBrowserCheck
  std::string browserPath;      // BrowserPathEdit
  bool memoTab = true;          // MemoTabCheck
  bool searchTab = true;        // SearchTabCheck
  bool playMusic = true;        // PlayMusicCheck
  bool autorun = true;          // AutorunCheck
  int styleItem = 2;            // StyleCombo item: style 2 × item
  int transparencyItem = 0;     // TransparencyCombo item: transparency step
  std::string ringFile;         // RingFileEdit
};

// What the settings window changes outside itself. Unset hooks do nothing.
struct SettingsFormHooks {
  // The main window and the open memo editors take colour style `styleIndex`.
  std::function<void(int styleIndex)> applyColourStyle;
  // The main window's alpha becomes 255 − 30 × step.
  std::function<void(int step)> setMainWindowTransparency;
  // Shows or hides one fixed tab of the workspace; tab indexes never change.
  std::function<void(int tab, bool visible)> setTabVisible;
  // Writes (true) or removes (false) the session autostart entry; false when that failed.
  std::function<bool(bool enabled)> setAutostart;
};

inline constexpr const char* kSaveFailedMessage = "保存设置失败！";

// The built-in ring sound under the run directory.
std::filesystem::path builtInRingFile(const std::filesystem::path& runDir);

// Why `file` cannot be the ring sound, or nothing when it can: it must be a readable regular
// file holding WAV, Ogg, FLAC or MP3 sound (what the sound player decodes; MIDI needs a
// synthesiser it does not have).
std::optional<std::string> ringFileProblem(const std::string& file);

// Whether the memo (beiwanglu) and search (sousuo) tabs are to be shown: an empty value or
// "ture" shows the tab.
struct TabVisibility {
  bool memoTab = true;
  bool searchTab = true;
};
TabVisibility readTabVisibility(const IniFile& ini);

// A tab may be hidden unless it is the last visible one.
bool mayHideTab(const std::vector<bool>& visibleTabs, int index);

// The settings window's logic: opening, the live preview of style and transparency, saving
// and closing.
class SettingsForm {
 public:
  SettingsForm(LoadedSettings& current, IniFile& ini, Ui& ui, std::filesystem::path runDir, SettingsFormHooks hooks);

  // The opening steps: the controls' values; remembers the live style and transparency.
  SettingsFormValues open();

  // StyleCombo selection: the live style becomes 2 × item.
  void selectStyle(int item);
  // TransparencyCombo selection: the live transparency step becomes `item`.
  void selectTransparency(int item);

  // "保存设置". False when the window must stay open: the ring file was refused or config.ini
  // could not be written (both are reported). On true the window closes.
  [[nodiscard]] bool save(const SettingsFormValues& values);

  // The window closes: a previewed style or transparency that was not saved is taken back.
  void close();

 private:
  LoadedSettings& m_current;
  IniFile& m_ini;
  Ui& m_ui;
  std::filesystem::path m_runDir;
  SettingsFormHooks m_hooks;
  int m_savedStyle = 4;
  int m_savedTransparency = 0;
};

}  // namespace lz
