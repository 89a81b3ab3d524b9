/*
 * Reads the OCR tool's INI settings. The file's bytes are split into lines, and each line is
 * decoded on its own. A small INI scan then takes three keys by section, starting from OcrConfig's
 * defaults and overwriting only what it finds. usableHotkey turns the stored key text into a key
 * to grab, or refuses it with a sentence for the user and falls back to the default.
 */
#include "OcrConfig.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/TextCodec.h"
#include "platform/TextTools.h"
#include "platform/VirtualKeys.h"
#include "settings/GlobalKeys.h"

namespace lz::ocr {
namespace {

std::string unquote(std::string_view v) {
  // Strips one pair of matching quotes: 'abc' becomes abc, while "abc' and a lone " are kept as
  // written.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::vector<std::string> lines(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a UTF-8 byte-order mark
  std::vector<std::string> out;
  std::size_t start = 0;
  // The loop runs up to i == size, so a last line without a line break is kept. "\r\n" counts as
  // one break, and a lone '\r' or '\n' ends a line, so "a\r\nb" gives "a" and "b". A trailing
  // break adds one empty line, which the parser skips.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n' || bytes[i] == '\r') {
      const std::string_view line = bytes.substr(start, i - start);
      out.push_back(isValidUtf8(line) ? std::string(line) : gb18030ToUtf8(line));
      if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

OcrConfig parseOcrConfig(std::string_view bytes) {
  OcrConfig config;
  bool haveHotkey = false, haveTranslate = false, haveUrl = false;
  std::string section;
  for (const std::string& raw : lines(bytes)) {
    const std::string_view line = trimBlanks(raw);
    // Blank lines and lines starting with ';' are comments.
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // The section is the text between '[' and the first ']', trimmed. A header with no ']'
      // leaves the previous section in force. Only ASCII is lower-cased, so Chinese names must
      // match exactly.
      if (close != std::string_view::npos) section = asciiLower(trimBlanks(line.substr(1, close - 1)));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key = asciiLower(trimBlanks(line.substr(0, eq)));
    const std::string value = unquote(trimBlanks(line.substr(eq + 1)));
    // The first key of a name wins, as with the Windows profile functions.
    if (section == "快捷键" && key == "文字识别" && !haveHotkey) {
      haveHotkey = true;
      // An empty value keeps the default hotkey but still counts as the first occurrence, so later
      // lines with that key are ignored.
      if (!value.empty()) config.hotkey = value;
    } else if (section == "工具栏" && key == "翻译" && !haveTranslate) {
      haveTranslate = true;
      const std::string v = asciiLower(value);
      config.translate = v == "true" || v == "1" || v == "yes";
    } else if (section == "翻译" && key == "网址" && !haveUrl) {
      haveUrl = true;
      config.translateUrl = value;
    }
  }
  return config;
}

OcrConfig readOcrConfig(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file gives all defaults.
  if (!in) return {};
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseOcrConfig(bytes);
}

Hotkey parseHotkey(std::string_view text) {
  const std::optional<KeyChord> chord = parseKeyChord(text);
  // keyChordProblem also turns away a letter or digit without a modifier.
  if (!chord || chord->isOff() || keyChordProblem(*chord)) return {};
  return Hotkey{chord->modifiers, chord->virtualKey};
}

}  // namespace lz::ocr

namespace lz::ocr {

// refused stays empty when the parsed key is returned and when the key is switched off on purpose.
// Otherwise it names the problem, either that the chord edits text or that the text was not
// understood, and the default key is returned.
Hotkey usableHotkey(std::string_view text, std::string& refused) {
  refused.clear();
  const Hotkey key = parseHotkey(text);
  if (key.virtualKey != 0) return key;
  const std::optional<KeyChord> chord = parseKeyChord(text);
  // This is the only path that returns virtualKey 0 with refused empty.
  if (chord && chord->isOff()) return {};  // "none": switched off on purpose
  if (chord && editsText(chord->modifiers, chord->virtualKey))
    refused = "识字快捷键 " + formatKeyChord(*chord) + " 会在其它程序里输入或编辑文字，已改用 " + kDefaultHotkey + "。";
  else
    refused = "识字快捷键“" + std::string(text) + "”无法识别，已改用 " + kDefaultHotkey + "。";
  return parseHotkey(kDefaultHotkey);
}

}  // namespace lz::ocr
