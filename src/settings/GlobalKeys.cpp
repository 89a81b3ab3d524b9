#include "settings/GlobalKeys.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/Hotkeys.h"
#include "settings/IniFile.h"

namespace lz {
namespace {

constexpr int kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkSpace = 32;
constexpr int kVkF1 = 112, kVkF12 = 123;

const struct {
  int modifier;
  const char* name;
} kModifierNames[] = {{kModControl, "Ctrl"}, {kModAlt, "Alt"}, {kModShift, "Shift"}};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string keyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
  // Built with append: "F" + to_string(…) draws a false -Wrestrict from GCC 12 in release builds.
  if (vk >= kVkF1 && vk <= kVkF12) return std::string("F").append(std::to_string(vk - kVkF1 + 1));
  switch (vk) {
    case kVkLeft:
      return "Left";
    case kVkUp:
      return "Up";
    case kVkRight:
      return "Right";
    case kVkDown:
      return "Down";
    case kVkSpace:
      return "Space";
    default:
      return {};
  }
}

// Keys only the packaged tools take, by lower-case name.
const struct {
  const char* name;
  int virtualKey;
} kToolKeyNames[] = {{"esc", 27},    {"escape", 27}, {"tab", 9},     {"backspace", 8}, {"enter", 13}, {"return", 13},
                     {"insert", 45}, {"delete", 46}, {"pause", 19},  {"print", 44},    {"home", 36},  {"end", 35},
                     {"pgup", 33},   {"pageup", 33}, {"pgdown", 34}, {"pagedown", 34}};
constexpr int kVkF24 = 135;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::optional<int> keyFromName(std::string_view name, KeyNames names) {
  const std::string n = lower(trimmed(name));
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))
    return std::toupper(static_cast<unsigned char>(n[0]));
  for (int vk = kVkF1; vk <= kVkF12; ++vk)
    if (n == lower(keyName(vk))) return vk;
  for (int vk : {kVkLeft, kVkUp, kVkRight, kVkDown, kVkSpace})
    if (n == lower(keyName(vk))) return vk;
  if (names == KeyNames::Panel) return std::nullopt;
  for (int vk = kVkF12 + 1; vk <= kVkF24; ++vk)
    if (n == std::string("f").append(std::to_string(vk - kVkF1 + 1))) return vk;
  for (const auto& key : kToolKeyNames)
    if (n == key.name) return key.virtualKey;
  return std::nullopt;
}

}  // namespace

const std::array<GlobalKeyInfo, kGlobalKeyCount>& globalKeyInfos() {
  static const std::array<GlobalKeyInfo, kGlobalKeyCount> infos = {{
      {GlobalKeyAction::ShowWindow, "xianshi", "显示主界面", {kModShift, 'K'}},
      {GlobalKeyAction::ToggleWindow, "kuaisu", "快速显示/隐藏主界面", {0, kVkF1}},
      {GlobalKeyAction::Screenshot, "jietu", "打开截图", {0, kVkF1 + 1}},
      {GlobalKeyAction::Ocr, "shizi", "打开识字", {0, kVkF1 + 2}},
      {GlobalKeyAction::Everything, "sousuo", "打开搜索", {0, kVkF1 + 3}},
      {GlobalKeyAction::VolumeUp, "yinliangjia", "音量增大", {kModControl, kVkUp}},
      {GlobalKeyAction::VolumeDown, "yinliangjian", "音量减小", {kModControl, kVkDown}},
      {GlobalKeyAction::Unmute, "quxiaojingyin", "取消静音", {kModControl, kVkRight}},
      {GlobalKeyAction::Mute, "jingyin", "静音", {kModControl, kVkLeft}},
  }};
  return infos;
}

GlobalKeyTable defaultGlobalKeys() {
  GlobalKeyTable keys{};
  for (const GlobalKeyInfo& info : globalKeyInfos()) keys[static_cast<std::size_t>(info.action)] = info.defaultChord;
  return keys;
}

std::string formatKeyChord(const KeyChord& chord) {
  const std::string name = keyName(chord.virtualKey);
  if (chord.isOff() || name.empty()) return kKeyOffText;
  std::string text;
  for (const auto& m : kModifierNames)
    if (chord.modifiers & m.modifier) text.append(m.name).append("+");
  return text + name;
}

std::optional<KeyChord> parseKeyChord(std::string_view text, KeyNames names) {
  text = trimmed(text);
  if (lower(text) == kKeyOffText) return KeyChord{};
  KeyChord chord;
  while (true) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos) break;
    std::string part = lower(trimmed(text.substr(0, plus)));
    if (part == "control") part = "ctrl";
    const auto* m = std::find_if(std::begin(kModifierNames), std::end(kModifierNames),
                                 [&](const auto& entry) { return lower(entry.name) == part; });
    if (m == std::end(kModifierNames) || (chord.modifiers & m->modifier)) return std::nullopt;
    chord.modifiers |= m->modifier;
    text.remove_prefix(plus + 1);
  }
  const std::optional<int> key = keyFromName(text, names);
  if (!key) return std::nullopt;
  chord.virtualKey = *key;
  return chord;
}

std::optional<std::string> keyChordProblem(const KeyChord& chord) {
  if (chord.isOff()) return std::nullopt;
  if (keyName(chord.virtualKey).empty()) return std::string("这个键不能用作全局快捷键。");
  const bool functionKey = chord.virtualKey >= kVkF1 && chord.virtualKey <= kVkF12;
  // A letter, digit, arrow or space without a modifier would vanish from every other program.
  if (!functionKey && chord.modifiers == 0)
    return formatKeyChord(chord) + " 会占用其它程序里的正常输入，请加上 Ctrl、Alt 或 Shift。";
  return std::nullopt;
}

GlobalKeyTable readGlobalKeys(const IniFile& ini) {
  GlobalKeyTable keys = defaultGlobalKeys();
  for (const GlobalKeyInfo& info : globalKeyInfos()) {
    const std::string text = ini.readSetting(kGlobalKeySection, info.iniKey);
    if (text.empty()) continue;
    if (std::optional<KeyChord> chord = parseKeyChord(text)) keys[static_cast<std::size_t>(info.action)] = *chord;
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
