#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

class IniFile;

// What each system-wide key of the panel does, in registration order.
enum class GlobalKeyAction {
  ShowWindow,
  ToggleWindow,
  Screenshot,
  Ocr,
  Everything,
  VolumeUp,
  VolumeDown,
  Unmute,
  Mute
};
inline constexpr std::size_t kGlobalKeyCount = 9;

// One key with its modifiers (the Hotkeys port's kModShift/kModControl/kModAlt bits and a
// Windows virtual-key code); virtualKey 0 means the key is switched off.
struct KeyChord {
  int modifiers = 0;
  int virtualKey = 0;
  bool isOff() const { return virtualKey == 0; }
  bool operator==(const KeyChord&) const = default;
};

// The chosen key of every action, indexed by GlobalKeyAction.
using GlobalKeyTable = std::array<KeyChord, kGlobalKeyCount>;

struct GlobalKeyInfo {
  GlobalKeyAction action;
  const char* iniKey;       // key in config.ini section "rejian"
  const char* description;  // shown in the key dialog
  KeyChord defaultChord;
};
const std::array<GlobalKeyInfo, kGlobalKeyCount>& globalKeyInfos();

inline constexpr const char* kGlobalKeySection = "rejian";
// The stored text of a switched-off key.
inline constexpr const char* kKeyOffText = "none";

// Shift+K, F1 … F4, Ctrl+Up, Ctrl+Down, Ctrl+Right, Ctrl+Left.
GlobalKeyTable defaultGlobalKeys();

// "Ctrl+Shift+K", "F1", "Alt+Up"; "none" for a switched-off key.
std::string formatKeyChord(const KeyChord& chord);
// Which key names a text may use: the panel's own keys (letters, digits, F1–F12, arrows,
// Space), or those and the further keys the packaged tools let a user pick (F13–F24, Esc or
// Escape, Tab, Backspace, Enter or Return, Insert, Delete, Pause, Print, Home, End, PgUp or
// PageUp, PgDown or PageDown).
enum class KeyNames { Panel, Tools };

// The inverse of formatKeyChord (names and modifiers in any letter case, modifiers in any
// order, Ctrl also as Control, blanks around the parts ignored); nothing for text that names
// no key of `names`.
std::optional<KeyChord> parseKeyChord(std::string_view text, KeyNames names = KeyNames::Panel);

// Why `chord` cannot be a global key (a letter, digit, arrow or space without a modifier
// would take that key away from every other program; other keys the panel cannot grab), or
// nothing when it can. Off is always allowed.
std::optional<std::string> keyChordProblem(const KeyChord& chord);

// The stored choices; a missing or unreadable entry keeps that action's default key.
GlobalKeyTable readGlobalKeys(const IniFile& ini);
// All choices in one write of section "rejian".
[[nodiscard]] bool writeGlobalKeys(IniFile& ini, const GlobalKeyTable& keys);

// Actions that share a key, as pairs (first < second); switched-off keys never conflict.
std::vector<std::pair<GlobalKeyAction, GlobalKeyAction>> findKeyConflicts(const GlobalKeyTable& keys);

// "Shift+K（显示主界面）与 F1 …" style message for the conflicts, empty when there are none.
std::string describeKeyConflicts(const GlobalKeyTable& keys);

}  // namespace lz
