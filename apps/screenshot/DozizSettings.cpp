/*
 * Turns the [Hotkey] values of the settings file into modifier bits and virtual-key codes, and
 * names those keys back as text. A value is unquoted, then either split at its one comma into a
 * numeric combination and a virtual-key code, read as a single number, or handed to the readable
 * chord parser. readDozizHotkeys starts from the defaults and replaces each key that parses and
 * does not edit text, adding a sentence for each refused one. The default file name and folder for
 * saved captures are built here too, from the local time and the user-dirs text.
 */
#include "screenshot/DozizSettings.h"

#include <array>
#include <cctype>
#include <charconv>
#include <system_error>
#include <vector>

#include "platform/Hotkeys.h"
#include "platform/TextTools.h"
#include "platform/VirtualKeys.h"
#include "settings/GlobalKeys.h"
#include "settings/IniFile.h"

namespace lz::doziz {
namespace {

// Modifier bits and key codes of the key combinations the settings file holds.
constexpr long kShiftBit = 0x02000000;
constexpr long kControlBit = 0x04000000;
constexpr long kAltBit = 0x08000000;
constexpr long kMetaBit = 0x10000000;
constexpr long kKeypadBit = 0x20000000;
// The key-code part of a combination. Any bit outside it and the five flags above makes the whole
// value unusable.
constexpr long kKeyMask = 0x01FFFFFF;
// Key codes from here up are the function keys; virtualKeyOfCode maps 24 of them onto 112..135.
constexpr long kFunctionKeyF1 = 0x01000030;

struct NamedKey {
  long code;  // code in the key combination
  int virtualKey;
  const char* name;
};

// Two codes both map to Enter (13), so hotkeyText names either one Enter.
constexpr std::array kNamedKeys{
    NamedKey{0x20, 32, "Space"},          NamedKey{0x01000000, 27, "Esc"},    NamedKey{0x01000001, 9, "Tab"},
    NamedKey{0x01000003, 8, "Backspace"}, NamedKey{0x01000004, 13, "Enter"},  NamedKey{0x01000005, 13, "Enter"},
    NamedKey{0x01000006, 45, "Insert"},   NamedKey{0x01000007, 46, "Delete"}, NamedKey{0x01000008, 19, "Pause"},
    NamedKey{0x01000009, 44, "Print"},    NamedKey{0x01000010, 36, "Home"},   NamedKey{0x01000011, 35, "End"},
    NamedKey{0x01000012, 37, "Left"},     NamedKey{0x01000013, 38, "Up"},     NamedKey{0x01000014, 39, "Right"},
    NamedKey{0x01000015, 40, "Down"},     NamedKey{0x01000016, 33, "PgUp"},   NamedKey{0x01000017, 34, "PgDown"},
};

// Accepts only a whole, non-negative decimal number after trimming. "74" gives 74, while "7x",
// "-1", "+5" or blank text give nothing.
std::optional<long> number(std::string_view text) {
  text = trimBlanks(text);
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The virtual-key code of a key code of a combination; 0 when the key has no known code.
int virtualKeyOfCode(long code) {
  // Lowercase letters fold to uppercase, so both 'j' and 'J' give 74.
  if (code >= 'A' && code <= 'Z') return static_cast<int>(code);
  if (code >= 'a' && code <= 'z') return static_cast<int>(code - 'a' + 'A');
  if (code >= '0' && code <= '9') return static_cast<int>(code);
  // For example, code 0x01000034 is four past F1 and gives 112 + 4 = 116.
  if (code >= kFunctionKeyF1 && code < kFunctionKeyF1 + 24) return static_cast<int>(112 + code - kFunctionKeyF1);
  for (const NamedKey& key : kNamedKeys)
    if (key.code == code) return key.virtualKey;
  return 0;
}

// A virtual-key code that names a key of its own (no modifier key, no mouse button).
bool plausibleVirtualKey(long vk) {
  // Accepts 8..254 except 16, 17, 18, 91 and 92; for example, 74 passes and 17 does not.
  return vk >= 8 && vk <= 254 && !(vk >= 16 && vk <= 18) && vk != 91 && vk != 92;
}

std::optional<ToolHotkey> parseCombination(std::string_view combinationText, std::string_view virtualKeyText) {
  const auto combination = number(combinationText);
  if (!combination) return std::nullopt;
  // The keypad bit is allowed here but is never turned into a modifier below.
  if (*combination & ~(kKeyMask | kShiftBit | kControlBit | kAltBit | kKeypadBit | kMetaBit)) return std::nullopt;
  ToolHotkey key;
  if (*combination & kShiftBit) key.modifiers |= kModShift;
  if (*combination & kControlBit) key.modifiers |= kModControl;
  if (*combination & kAltBit) key.modifiers |= kModAlt;
  if (*combination & kMetaBit) key.modifiers |= kModSuper;
  std::optional<long> vk;
  // A virtual-key code that is present but unreadable rejects the value, even when the combination
  // alone would name the key.
  if (!virtualKeyText.empty()) {
    vk = number(virtualKeyText);
    if (!vk) return std::nullopt;
  }
  const long code = *combination & kKeyMask;
  key.virtualKey = virtualKeyOfCode(code);
  // These four codes count as a modifier key pressed alone and never borrow the virtual-key code.
  const bool modifierKeyAlone = code >= 0x01000020 && code <= 0x01000023;
  // The virtual-key code is consulted only when the combination names no known key. "33554506, 74"
  // is the Shift bit plus code 0x4A, which is 'J' and gives 74 from the combination itself, so the
  // trailing 74 is not used.
  if (key.virtualKey == 0 && vk && !modifierKeyAlone && code != 0 && plausibleVirtualKey(*vk))
    key.virtualKey = static_cast<int>(*vk);
  if (key.virtualKey == 0) return std::nullopt;
  return key;
}

std::optional<ToolHotkey> parseReadable(std::string_view text) {
  const std::optional<KeyChord> chord = parseKeyChord(text);
  // A chord that parses as switched off counts as no key, so the caller keeps the default.
  if (!chord || chord->isOff()) return std::nullopt;
  return ToolHotkey{chord->modifiers, chord->virtualKey};
}

}  // namespace

std::optional<ToolHotkey> parseHotkeyValue(std::string_view value) {
  value = trimBlanks(value);
  // One pair of surrounding quotes is removed, then the blanks inside them are trimmed.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = trimBlanks(value.substr(1, value.size() - 2));
  if (value.empty()) return std::nullopt;
  const std::size_t comma = value.find(',');
  // The comma form needs exactly one comma with something after it, so "1,2,3" and "5," give
  // nothing.
  if (comma != std::string_view::npos) {
    const std::string_view rest = value.substr(comma + 1);
    if (rest.find(',') != std::string_view::npos || trimBlanks(rest).empty()) return std::nullopt;
    return parseCombination(value.substr(0, comma), trimBlanks(rest));
  }
  // A leading digit followed by more characters is read as a combination number. A single digit
  // such as "5" goes to the readable parser instead.
  if (std::isdigit(static_cast<unsigned char>(value.front())) && value.size() > 1) return parseCombination(value, {});
  return parseReadable(value);
}

std::string hotkeyText(const ToolHotkey& key) {
  std::string text;
  if (key.modifiers & kModControl) text += "Ctrl+";
  if (key.modifiers & kModAlt) text += "Alt+";
  if (key.modifiers & kModShift) text += "Shift+";
  if (key.modifiers & kModSuper) text += "Super+";
  const int vk = key.virtualKey;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return text + static_cast<char>(vk);
  // For example, 116 prints as F5.
  if (vk >= 112 && vk <= 135) return text + "F" + std::to_string(vk - 111);
  for (const NamedKey& named : kNamedKeys)
    if (named.virtualKey == vk) return text + named.name;
  // A code with no name prints as '#' and the number, so 93 gives "#93".
  return text + "#" + std::to_string(vk);
}

std::optional<std::string> textKeyProblem(const ToolHotkey& key) {
  // editsText decides the case; the sentence begins with the key's own text.
  if (!editsText(key.modifiers, key.virtualKey)) return std::nullopt;
  return hotkeyText(key) + " 会在其它程序里输入或编辑文字，不能用作全局快捷键";
}

DozizHotkeys readDozizHotkeys(const std::filesystem::path& configIni, std::vector<std::string>* refused) {
  const IniFile ini(configIni);
  DozizHotkeys keys;
  // Each entry's key refers into keys, so the assignment below updates the struct that is
  // returned.
  const struct {
    const char* name;
    ToolHotkey& key;
    const char* action;
  } entries[] = {{"snip", keys.snip, "截图"}, {"paste", keys.paste, "贴图"}};
  for (const auto& entry : entries) {
    const auto key = parseHotkeyValue(ini.readSetting("Hotkey", entry.name));
    if (!key) continue;
    // A refused key is never assigned, so hotkeyText(entry.key) here still names the default that
    // stays in use.
    if (const auto problem = textKeyProblem(*key)) {
      if (refused)
        refused->push_back(std::string(entry.action) + "快捷键 " + *problem + "，已改用 " + hotkeyText(entry.key) +
                           "。");
      continue;
    }
    entry.key = *key;
  }
  return keys;
}

std::string defaultSnapshotName(const std::tm& localTime) {
  char stamp[32] = {};
  // With a four-digit year the stamp has 15 characters, well inside the 32-byte buffer.
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &localTime);
  return std::string("截图_") + stamp + ".png";
}

std::filesystem::path snapshotFolder(const std::filesystem::path& home, std::string_view userDirsText) {
  std::error_code error;
  // Lines are taken one at a time, and the last one may lack a newline.
  while (!userDirsText.empty()) {
    const std::size_t end = userDirsText.find('\n');
    std::string_view line = trimBlanks(userDirsText.substr(0, end));
    userDirsText.remove_prefix(end == std::string_view::npos ? userDirsText.size() : end + 1);
    constexpr std::string_view kKey = "XDG_PICTURES_DIR";
    // The first XDG_PICTURES_DIR line with a "$HOME/..." or absolute value decides. Relative or
    // malformed values are skipped in favour of later lines.
    if (!line.starts_with(kKey)) continue;
    line = trimBlanks(line.substr(kKey.size()));
    if (!line.starts_with('=')) continue;
    line = trimBlanks(line.substr(1));
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    std::filesystem::path folder;
    if (line.starts_with("$HOME/"))
      folder = home / std::filesystem::path(std::string(line.substr(6)));
    else if (line.starts_with('/'))
      folder = std::filesystem::path(std::string(line));
    else
      continue;
    // "$HOME/" alone means the home folder itself, which the fallback gives anyway.
    if (std::filesystem::is_directory(folder, error) && !std::filesystem::equivalent(folder, home, error))
      return folder;
    // A named folder that is missing, or that is the home folder, ends the search and falls
    // through to ~/Pictures.
    break;
  }
  // The error_code overloads report failures as false instead of throwing.
  if (std::filesystem::is_directory(home / "Pictures", error)) return home / "Pictures";
  return home;
}

}  // namespace lz::doziz
