/*
 * Keeps the fixed list of global-key actions, with their config.ini names and default chords, and
 * converts a chord to and from text. parseKeyChord splits off one modifier name at each plus sign
 * and resolves the rest through keyFromName. formatKeyChord writes the modifiers in kModifierNames
 * order and the key through keyName, so any parsed chord comes back in one canonical spelling.
 * readGlobalKeys starts from the defaults and takes each stored entry that parses and passes
 * keyChordProblem, while writeGlobalKeys stores every action in one section write.
 */
#include "settings/GlobalKeys.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/Hotkeys.h"
#include "platform/VirtualKeys.h"
#include "settings/IniFile.h"

namespace lz {
namespace {

// These codes are shared by the name tables and the default chords. F1 to F24 must stay one
// consecutive range, because keyName and keyFromName count through it.
constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;
constexpr int kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35, kVkHome = 36;
constexpr int kVkF1 = 112, kVkF24 = 135;

// This order is the order formatKeyChord writes modifiers, so text typed as Shift+Ctrl+K is
// written back as Ctrl+Shift+K.
const struct {
  int modifier;
  const char* name;
} kModifierNames[] = {{kModControl, "Ctrl"}, {kModAlt, "Alt"}, {kModShift, "Shift"}, {kModSuper, "Super"}};

// Further names a text may use for a modifier, in lower case.
const struct {
  const char* name;
  int modifier;
} kModifierAliases[] = {{"control", kModControl}, {"win", kModSuper}, {"meta", kModSuper}};

// Named keys; the first name of a key is the one written.
const struct {
  const char* name;
  int virtualKey;
} kKeyNames[] = {{"Left", kVkLeft},
                 {"Up", kVkUp},
                 {"Right", kVkRight},
                 {"Down", kVkDown},
                 {"Space", 32},
                 {"PgUp", kVkPageUp},
                 {"PageUp", kVkPageUp},
                 {"PgDown", kVkPageDown},
                 {"PageDown", kVkPageDown},
                 {"Home", kVkHome},
                 {"End", kVkEnd},
                 {"Insert", 45},
                 {"Delete", 46},
                 {"Esc", 27},
                 {"Escape", 27},
                 {"Tab", 9},
                 {"Backspace", 8},
                 {"Enter", 13},
                 {"Return", 13},
                 {"Pause", 19},
                 {"Print", 44}};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Letters and digits use their own character, and F keys are counted from kVkF1, so kVkF1 + 1
// gives "F2". The rest take their first kKeyNames entry, so PgUp is written rather than PageUp. An
// empty result marks a key with no text form.
std::string keyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  // Built with append: "F" + to_string(…) draws a false -Wrestrict from GCC 12 in release builds.
  if (vk >= kVkF1 && vk <= kVkF24) return std::string("F").append(std::to_string(vk - kVkF1 + 1));
  for (const auto& key : kKeyNames)
    if (key.virtualKey == vk) return key.name;
  return {};
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A single letter or digit is tried first, so "f" is the letter F, and only "f1" and up reach the
// F-key loop. That loop compares against keyName's own spelling in lower case.
std::optional<int> keyFromName(std::string_view name) {
  const std::string n = lower(trimmed(name));
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))
    return std::toupper(static_cast<unsigned char>(n[0]));
  for (int vk = kVkF1; vk <= kVkF24; ++vk)
    if (n == lower(keyName(vk))) return vk;
  for (const auto& key : kKeyNames)
    if (n == lower(key.name)) return key.virtualKey;
  return std::nullopt;
}

std::optional<int> modifierFromName(std::string_view name) {
  const std::string n = lower(trimmed(name));
  for (const auto& m : kModifierNames)
    if (lower(m.name) == n) return m.modifier;
  for (const auto& m : kModifierAliases)
    if (m.name == n) return m.modifier;
  return std::nullopt;
}

}  // namespace

// This function-local static is built on the first call. Every default is a named key, and kVkF1 +
// 1 to + 3 are F2 to F4.
const std::array<GlobalKeyInfo, kGlobalKeyCount>& globalKeyInfos() {
  static const std::array<GlobalKeyInfo, kGlobalKeyCount> infos = {{
      {GlobalKeyAction::ShowWindow, "xianshi", "显示主界面", {kModControl | kModAlt, 'K'}},
      {GlobalKeyAction::ToggleWindow, "kuaisu", "快速显示/隐藏主界面", {0, kVkF1}},
      {GlobalKeyAction::Screenshot, "jietu", "打开截图", {0, kVkF1 + 1}},
      {GlobalKeyAction::Ocr, "shizi", "打开识字", {0, kVkF1 + 2}},
      {GlobalKeyAction::Everything, "sousuo", "打开搜索", {0, kVkF1 + 3}},
      {GlobalKeyAction::VolumeUp, "yinliangjia", "音量增大", {kModControl | kModAlt, kVkPageUp}},
      {GlobalKeyAction::VolumeDown, "yinliangjian", "音量减小", {kModControl | kModAlt, kVkPageDown}},
      {GlobalKeyAction::Unmute, "quxiaojingyin", "取消静音", {kModControl | kModAlt, kVkHome}},
      {GlobalKeyAction::Mute, "jingyin", "静音", {kModControl | kModAlt, kVkEnd}},
  }};
  return infos;
}

GlobalKeyTable defaultGlobalKeys() {
  GlobalKeyTable keys{};
  // Each chord lands at its action's index, not at the entry's position; keys{} starts every chord
  // off.
  for (const GlobalKeyInfo& info : globalKeyInfos()) keys[static_cast<std::size_t>(info.action)] = info.defaultChord;
  return keys;
}

std::string formatKeyChord(const KeyChord& chord) {
  const std::string name = keyName(chord.virtualKey);
  // A chord whose key has no name also yields kKeyOffText, so writeGlobalKeys would store it as
  // switched off.
  if (chord.isOff() || name.empty()) return kKeyOffText;
  std::string text;
  for (const auto& m : kModifierNames)
    if (chord.modifiers & m.modifier) text.append(m.name).append("+");
  return text + name;
}

// Each part before a plus sign must be a modifier not yet seen, and the part after the last plus
// is the key. Example: " ctrl + alt + k " gives Control, then Alt, then 'K'. "Ctrl+Ctrl+K" fails
// on the repeat, and "Ctrl+" fails because the empty rest names no key.
std::optional<KeyChord> parseKeyChord(std::string_view text) {
  text = trimmed(text);
  if (lower(text) == kKeyOffText) return KeyChord{};
  KeyChord chord;
  while (true) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const std::optional<int> modifier = modifierFromName(text.substr(0, plus));
    if (!modifier || (chord.modifiers & *modifier)) return std::nullopt;
    chord.modifiers |= *modifier;
    text.remove_prefix(plus + 1);
  }
  const std::optional<int> key = keyFromName(text);
  if (!key) return std::nullopt;
  chord.virtualKey = *key;
  return chord;
}

// Off passes before anything else, and an unnamed key is refused before editsText is asked. So the
// message built with formatKeyChord always shows a real key name.
std::optional<std::string> keyChordProblem(const KeyChord& chord) {
  if (chord.isOff()) return std::nullopt;
  if (keyName(chord.virtualKey).empty()) return std::string("这个键不能用作全局快捷键。");
  if (editsText(chord.modifiers, chord.virtualKey))
    return formatKeyChord(chord) +
           " 会在其它程序里输入或编辑文字，不能用作全局快捷键。请用 Ctrl+Alt、Super 组合键或 F1～F12。";
  return std::nullopt;
}

GlobalKeyTable readGlobalKeys(const IniFile& ini, std::vector<std::string>* refused) {
  // An empty, unparsable or refused entry keeps that action's default. Only refusals by
  // keyChordProblem add a sentence, and a null refused simply skips them.
  GlobalKeyTable keys = defaultGlobalKeys();
  for (const GlobalKeyInfo& info : globalKeyInfos()) {
    const std::string text = ini.readSetting(kGlobalKeySection, info.iniKey);
    if (text.empty()) continue;
    const std::optional<KeyChord> chord = parseKeyChord(text);
    if (!chord) continue;
    if (keyChordProblem(*chord)) {
      if (refused)
        refused->push_back(formatKeyChord(*chord) + "（" + info.description +
                           "）会在其它程序里输入或编辑文字，已改用 " + formatKeyChord(info.defaultChord) + "。");
      continue;
    }
    keys[static_cast<std::size_t>(info.action)] = *chord;
  }
  return keys;
}

bool writeGlobalKeys(IniFile& ini, const GlobalKeyTable& keys) {
  std::vector<std::pair<std::string, std::string>> values;
  for (const GlobalKeyInfo& info : globalKeyInfos())
    values.emplace_back(info.iniKey, formatKeyChord(keys[static_cast<std::size_t>(info.action)]));
  return ini.writeSettings(kGlobalKeySection, values);
}

std::vector<std::pair<GlobalKeyAction, GlobalKeyAction>> findKeyConflicts(const GlobalKeyTable& keys) {
  std::vector<std::pair<GlobalKeyAction, GlobalKeyAction>> conflicts;
  // Each pair is compared once with i below j, so pairs come out in action order. Three actions on
  // one chord give (0,1), (0,2) and (1,2). Testing only the left chord for off is enough, because
  // an equal right chord is off as well.
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j)
      if (!keys[i].isOff() && keys[i] == keys[j])
        conflicts.emplace_back(static_cast<GlobalKeyAction>(i), static_cast<GlobalKeyAction>(j));
  return conflicts;
}

std::string describeKeyConflicts(const GlobalKeyTable& keys) {
  std::string text;
  const auto& infos = globalKeyInfos();
  for (const auto& [a, b] : findKeyConflicts(keys)) {
    if (!text.empty()) text += "\n";
    text += formatKeyChord(keys[static_cast<std::size_t>(a)]) + " 同时用于“" +
            infos[static_cast<std::size_t>(a)].description + "”和“" + infos[static_cast<std::size_t>(b)].description +
            "”。";
  }
  return text;
}

}  // namespace lz
