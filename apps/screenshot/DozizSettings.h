#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lz::doziz {

// A global key: modifier bits as lz::Hotkeys takes them (kModShift, kModControl, kModAlt) and a
// Windows virtual-key code.
struct ToolHotkey {
  int modifiers = 0;
  int virtualKey = 0;
  friend bool operator==(const ToolHotkey&, const ToolHotkey&) = default;
};

// Shift+J and F6: what the panel's buttons press, and what a missing or unusable setting means.
inline constexpr ToolHotkey kDefaultSnipKey{1, 74};
inline constexpr ToolHotkey kDefaultPasteKey{0, 117};

// One value of the [Hotkey] section. The usual form is "<key combination>, <virtual-key code>",
// for example "33554506, 74" (with or without the surrounding double quotes): the combination
// is a key code plus modifier bits (0x02000000 Shift, 0x04000000 Ctrl, 0x08000000 Alt; the
// keypad bit is ignored) and decides the key; the virtual-key code only stands in for a key
// the combination does not name in a known way. A readable form such as "Shift+J" or
// "Ctrl+Alt+F6" is accepted too. Empty for anything else, and for keys with the Windows/Super
// modifier or of modifiers alone, which cannot be grabbed here.
[[nodiscard]] std::optional<ToolHotkey> parseHotkeyValue(std::string_view value);

// "Shift+J", "Ctrl+Alt+F6", "F6".
std::string hotkeyText(const ToolHotkey& key);

struct DozizHotkeys {
  ToolHotkey snip = kDefaultSnipKey;
  ToolHotkey paste = kDefaultPasteKey;
  friend bool operator==(const DozizHotkeys&, const DozizHotkeys&) = default;
};

// The keys of config.ini's [Hotkey] section "snip" and "paste"; each one missing or unusable
// (or the whole file missing) is its default.
DozizHotkeys readDozizHotkeys(const std::filesystem::path& configIni);

// "截图_20261213_221830.png" for the given local time.
std::string defaultSnapshotName(const std::tm& localTime);

// Where a saved capture goes by default: the desktop's pictures folder named in `userDirsText`
// (the text of ~/.config/user-dirs.dirs, "$HOME/..." or an absolute path) when it exists, else
// ~/Pictures when it exists, else the home folder itself.
std::filesystem::path snapshotFolder(const std::filesystem::path& home, std::string_view userDirsText);

}  // namespace lz::doziz
