#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lz::doziz {

// A global key: modifier bits as lz::Hotkeys takes them (kModShift, kModControl, kModAlt,
// kModSuper) and a Windows virtual-key code.
struct ToolHotkey {
  int modifiers = 0;
  int virtualKey = 0;
  friend bool operator==(const ToolHotkey&, const ToolHotkey&) = default;
};

// Ctrl+Alt+X and Ctrl+Alt+P: keys that type nothing in other programs; also what a missing or
// unusable setting means.
inline constexpr ToolHotkey kDefaultSnipKey{6, 'X'};
inline constexpr ToolHotkey kDefaultPasteKey{6, 'P'};

// One value of the [Hotkey] section. The usual form is "<key combination>, <virtual-key code>",
// for example "33554506, 74" (with or without the surrounding double quotes): the combination
// is a key code plus modifier bits (0x02000000 Shift, 0x04000000 Ctrl, 0x08000000 Alt,
// 0x10000000 Super; the keypad bit is ignored) and decides the key; the virtual-key code only
// stands in for a key the combination does not name in a known way. A readable form such as
// "Ctrl+Alt+X" or "Super+F6" is accepted too. Empty for anything else and for modifiers alone.
[[nodiscard]] std::optional<ToolHotkey> parseHotkeyValue(std::string_view value);

// "Ctrl+Alt+X", "Super+F6", "F6".
std::string hotkeyText(const ToolHotkey& key);

struct DozizHotkeys {
  ToolHotkey snip = kDefaultSnipKey;
  ToolHotkey paste = kDefaultPasteKey;
  friend bool operator==(const DozizHotkeys&, const DozizHotkeys&) = default;
};

// Why `key` must not be grabbed (it types or edits text in other programs), or nothing.
std::optional<std::string> textKeyProblem(const ToolHotkey& key);

// The keys of config.ini's [Hotkey] section "snip" and "paste"; each one missing or unusable
// (or the whole file missing) is its default. A key that types or edits text is refused: the
// default stands in and a sentence saying so is added to `refused`.
DozizHotkeys readDozizHotkeys(const std::filesystem::path& configIni, std::vector<std::string>* refused = nullptr);

// "截图_20261213_221830.png" for the given local time.
std::string defaultSnapshotName(const std::tm& localTime);

// Where a saved capture goes by default: the desktop's pictures folder named in `userDirsText`
// (the text of ~/.config/user-dirs.dirs, "$HOME/..." or an absolute path) when it exists, else
// ~/Pictures when it exists, else the home folder itself.
std::filesystem::path snapshotFolder(const std::filesystem::path& home, std::string_view userDirsText);

}  // namespace lz::doziz
