#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/ColourStyle.h"

namespace lz {

class IniFile;

// The texts config.ini stores for booleans. Each reader tests for one of them only.
inline constexpr const char* kIniTrue = "ture";
inline constexpr const char* kIniFalse = "false";

// The settings read at start-up, before the tool packages are deployed. The program keeps
// one record for the whole run: the settings window updates it on save, everyone else reads it.
struct LoadedSettings {
  std::string browserPath;               // inte/inein
  std::string useDefaultBrowser;         // inte/ine as stored; only "ture" selects the default browser
  int styleIndex = kDefaultColourStyle;  // style/style: 0, 2, 4, 6, 8 or 10
  bool playMusic = true;                 // sound/sound: anything but "false" is on
  bool autorunEnabled = true;            // autorun/autorun: anything but "false" is on (and re-registers)
  bool builtInRing = true;               // sans/sans: anything but "false" is on
  std::string ringFile;                  // run directory + "/file/clock.wav", or clock/clock
  std::string avatarImagePath;           // image/image; empty means the built-in avatar picture
  int transparencyLevel = 0;             // toum/toum: 0 … 5
  bool applyTransparency = false;        // toum held a valid step, so the window gets its alpha now
};

// Reads the settings in the order the main window's creation uses them.
LoadedSettings loadStartupSettings(const IniFile& ini, const std::filesystem::path& runDir);

// The saved main window geometry; an empty key leaves the window's own value.
struct SavedGeometry {
  std::optional<int> left;
  std::optional<int> top;
  std::optional<int> width;
  std::optional<int> height;
};

// Each non-empty key converts like text-to-integer does (text without digits gives 0).
SavedGeometry loadSavedGeometry(const IniFile& ini);

// Stores the geometry in one write; a top above the screen (below 8) is stored as 8.
[[nodiscard]] bool saveGeometry(IniFile& ini, int left, int top, int width, int height);

}  // namespace lz
