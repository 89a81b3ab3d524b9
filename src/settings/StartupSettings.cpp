/*
 * Reads config.ini once at start-up into a LoadedSettings record, and reads and writes the main
 * window geometry in the "size" section. Style and transparency keys count only when their text is
 * exactly one of the listed spellings; otherwise a fallback applies. Boolean keys are on unless
 * they hold the false text. Geometry keys become optional ints, where empty means no saved value.
 */
#include "settings/StartupSettings.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "platform/TextCodec.h"
#include "settings/IniFile.h"

namespace lz {
namespace {

constexpr int kDefaultStyle = 4;
// The match is on exact text, so "04" or " 4" is refused and the style falls back to 4.
constexpr std::array<std::string_view, 6> kStyleTexts = {"0", "2", "4", "6", "8", "10"};
constexpr std::array<std::string_view, 6> kTransparencyTexts = {"0", "1", "2", "3", "4", "5"};
constexpr int kLowestSavedTop = 8;

// The number `text` spells when it is exactly one of `allowed`.
template <std::size_t N>
std::optional<int> oneOf(const std::array<std::string_view, N>& allowed, const std::string& text) {
  if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) return std::nullopt;
  return static_cast<int>(textToInteger(text));
}

// An empty or missing key is on, since only the exact false text turns a setting off.
bool notFalse(const std::string& text) {
  return text != kIniFalse;
}

std::optional<int> geometryValue(const IniFile& ini, std::string_view key) {
  const std::string text = ini.readSetting("size", key);
  if (text.empty()) return std::nullopt;
  long long value = textToInteger(text);
  // Clamping keeps a huge number inside int: 5000000000 becomes 2147483647.
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

LoadedSettings loadStartupSettings(const IniFile& ini, const std::filesystem::path& runDir) {
  LoadedSettings s;
  s.browserPath = ini.readSetting("inte", "inein");
  s.useDefaultBrowser = ini.readSetting("inte", "ine");
  s.styleIndex = oneOf(kStyleTexts, ini.readSetting("style", "style")).value_or(kDefaultStyle);
  s.playMusic = notFalse(ini.readSetting("sound", "sound"));
  s.autorunEnabled = notFalse(ini.readSetting("autorun", "autorun"));
  s.builtInRing = notFalse(ini.readSetting("sans", "sans"));
  // With the built-in ring, clock/clock is not read and the run directory's file/clock.wav is used
  // instead.
  s.ringFile = s.builtInRing ? (runDir / "file" / "clock.wav").string() : ini.readSetting("clock", "clock");
  s.avatarImagePath = ini.readSetting("image", "image");
  std::optional<int> step = oneOf(kTransparencyTexts, ini.readSetting("toum", "toum"));
  s.transparencyLevel = step.value_or(0);
  // A missing or invalid toum gives level 0 with no alpha applied, unlike a stored "0", which
  // applies alpha 255.
  s.applyTransparency = step.has_value();
  return s;
}

SavedGeometry loadSavedGeometry(const IniFile& ini) {
  return {geometryValue(ini, "left"), geometryValue(ini, "top"), geometryValue(ini, "width"),
          geometryValue(ini, "height")};
}

bool saveGeometry(IniFile& ini, int left, int top, int width, int height) {
  // A top of -20, for example, is written as "8".
  return ini.writeSettings("size", {{"left", std::to_string(left)},
                                    {"top", std::to_string(std::max(top, kLowestSavedTop))},
                                    {"width", std::to_string(width)},
                                    {"height", std::to_string(height)}});
}

}  // namespace lz
