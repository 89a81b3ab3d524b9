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

// One key with its modifiers (the Hotkeys port's kModShift/kModControl/kModAlt/kModSuper bits
// and a Windows virtual-key code); virtualKey 0 means the key is switched off.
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

// The packaged tools' own keys as the panel writes them into the tools' settings files: the
// screenshot tool's capture Ctrl+Alt+X and pin Ctrl+Alt+P (its "<key combination>, <virtual-key
// code>" form) and the text recognition's Ctrl+Alt+C.
inline constexpr const char* kScreenshotSnipValue = "\"201326680, 88\"";
inline constexpr const char* kScreenshotPasteValue = "\"201326672, 80\"";
inline constexpr const char* kOcrKeyValue = "Ctrl+Alt+C";
// The stored text of a switched-off key.
inline constexpr const char* kKeyOffText = "none";

// Ctrl+Alt+K, F1 … F4, Ctrl+Alt+PgUp, Ctrl+Alt+PgDown, Ctrl+Alt+Home, Ctrl+Alt+End: keys that
// type nothing and that the common desktops, browsers and terminals leave free. Ctrl+Alt+A, O,
// F, R and S stay QQ's.
GlobalKeyTable defaultGlobalKeys();

// "Ctrl+Alt+K", "F1", "Super+PgUp"; "none" for a switched-off key.
std::string formatKeyChord(const KeyChord& chord);

// The inverse of formatKeyChord (names and modifiers in any letter case, modifiers in any
// order, Ctrl also as Control, Super also as Win or Meta, blanks around the parts ignored):
// letters, digits, F1–F24, the arrows, Space, PgUp or PageUp, PgDown or PageDown, Home, End,
// Insert, Delete, Esc or Escape, Tab, Backspace, Enter or Return, Pause, Print. Nothing for
// text that names no such key.
std::optional<KeyChord> parseKeyChord(std::string_view text);

// Why `chord` cannot be a global key (it types or edits text in other programs, see
// editsText, or it is a key the panel cannot grab), or nothing when it can. Off is allowed.
std::optional<std::string> keyChordProblem(const KeyChord& chord);

// The stored choices; a missing or unreadable entry keeps that action's default key, and so
// does a stored key that types or edits text (an older config.ini held Shift+K and Ctrl+arrows):
// for each of those a sentence for the user is added to `refused`.
GlobalKeyTable readGlobalKeys(const IniFile& ini, std::vector<std::string>* refused = nullptr);
// All choices in one write of section "rejian".
[[nodiscard]] bool writeGlobalKeys(IniFile& ini, const GlobalKeyTable& keys);

// Actions that share a key, as pairs (first < second); switched-off keys never conflict.
std::vector<std::pair<GlobalKeyAction, GlobalKeyAction>> findKeyConflicts(const GlobalKeyTable& keys);

// "Shift+K（显示主界面）与 F1 …" style message for the conflicts, empty when there are none.
std::string describeKeyConflicts(const GlobalKeyTable& keys);

}  // namespace lz
