#pragma once

#include <array>
#include <string>

#include "shell/AutoHide.h"

namespace lz {

// The program-wide state the event handlers share. Lives on the event loop's thread only.
struct AppState {
  // Pin and holds decide whether the panel may hide itself (each start begins unpinned).
  AutoHide autoHide;
  bool leftClickHides = true;
  int dockMargin = 8;
  int osBits = 0;
  bool monitorWindowOpen = false;
  bool monitorKeepOpen = false;

  // In-memory copies of settings (config.ini).
  std::string useDefaultBrowser;  // raw text; only "ture" selects the default browser
  std::string browserPath;
  int styleIndex = 4;
  int transparencyLevel = 0;
  std::string ringFile;
  bool playMusic = true;
  bool autorunEnabled = true;

  // Identifiers of the global hotkeys; 0 when a key could not be registered.
  int hotkeyShowId = 0;
  int hotkeyF1Id = 0;
  int hotkeyF2Id = 0;
  int hotkeyF3Id = 0;
  int hotkeyF4Id = 0;
  std::array<int, 4> volumeHotkeyIds{};  // Ctrl+Up, Ctrl+Down, Ctrl+Right, Ctrl+Left
};

}  // namespace lz
