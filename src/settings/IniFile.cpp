#include "settings/IniFile.h"

#include <mutex>
#include <optional>

#include "platform/TextCodec.h"
#include "platform/TextTools.h"
#include "settings/AtomicFile.h"

namespace lz {
namespace {

// Everything below works on the file's own bytes (GB18030). In that encoding the bytes that
// matter here ("\n", "\r", blanks, "=", ";", "[") never occur inside a double-byte character,
// but "]" and the letters do, so those are only recognised as whole characters.

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    std::size_t length = gb18030CharLength(a, i);
    if (length == 1 ? asciiLower(a[i]) != asciiLower(b[i]) : a.compare(i, length, b, i, length) != 0) return false;
    i += length;
  }
  return true;
}

enum class SectionMatch { IgnoreCase, Exact };

bool sectionMatches(std::string_view found, std::string_view wanted, SectionMatch match) {
  return match == SectionMatch::Exact ? found == wanted : sameNameIgnoringCase(found, wanted);
}

// A line that starts with "[" but has no "]" is read as Windows reads it: it ends the section
// above and starts none, so the keys below it belong to no section (BrokenSection).
enum class LineKind { Blank, Comment, Section, BrokenSection, Key, Other };

struct Line {
  std::size_t begin = 0;  // first byte of the line
  std::size_t end = 0;    // end of its content, before its line break
  std::size_t next = 0;   // first byte of the following line
  LineKind kind = LineKind::Other;
  std::string_view name;       // section or key name, trimmed
  std::string_view value;      // value of a key, trimmed
  std::size_t valueBegin = 0;  // where a new value goes: after "=" and the blanks behind it
};

// Position of the first "]" that is a character of its own, or npos. Like the profile
// functions, a section name ends there; whatever follows on the line is ignored.
std::size_t firstClosingBracket(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += gb18030CharLength(text, i))
    if (text[i] == ']') return i;
  return std::string_view::npos;
}

// CR LF, a lone LF and a lone CR all end a line. Returns the position of the break and sets
// `length` to its size, or npos at the end of the text.
std::size_t findLineBreak(std::string_view text, std::size_t from, std::size_t& length) {
  const std::size_t at = text.find_first_of("\r\n", from);
  if (at == std::string_view::npos) return at;
  length = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  return at;
}

// The line break a file uses, by its first one; CR LF for a file without any.
std::string_view lineBreakOf(std::string_view text) {
  std::size_t length = 0;
  const std::size_t at = findLineBreak(text, 0, length);
  if (at == std::string_view::npos) return "\r\n";
  return text.substr(at, length);
}

Line lineAt(std::string_view text, std::size_t begin) {
  Line line;
  line.begin = begin;
  std::size_t breakLength = 0;
  const std::size_t lineBreak = findLineBreak(text, begin, breakLength);
  line.end = lineBreak == std::string_view::npos ? text.size() : lineBreak;
  line.next = lineBreak == std::string_view::npos ? text.size() : lineBreak + breakLength;

  const std::string_view content = text.substr(begin, line.end - begin);
  const std::string_view trimmed = trimBlanks(content);
  if (trimmed.empty()) {
    line.kind = LineKind::Blank;
    return line;
  }
  if (trimmed.front() == ';') {
    line.kind = LineKind::Comment;
    return line;
  }
  if (trimmed.front() == '[') {
    std::size_t close = firstClosingBracket(trimmed);
    if (close == std::string_view::npos) {
      line.kind = LineKind::BrokenSection;
      return line;
    }
    line.kind = LineKind::Section;
    line.name = trimBlanks(trimmed.substr(1, close - 1));
    return line;
  }
  std::size_t equals = content.find('=');
  if (equals == std::string_view::npos || trimBlanks(content.substr(0, equals)).empty()) return line;
  line.kind = LineKind::Key;
  line.name = trimBlanks(content.substr(0, equals));
  line.value = trimBlanks(content.substr(equals + 1));
  line.valueBegin = begin + equals + 1;
  while (line.valueBegin < line.end && isBlank(text[line.valueBegin])) ++line.valueBegin;
  return line;
}

struct Lookup {
  bool sectionFound = false;
  std::size_t newKeyAt = 0;  // after the section's last key line, or after its header
  std::optional<Line> key;
};

Lookup lookUp(std::string_view text, std::string_view section, std::string_view key, SectionMatch match) {
  Lookup result;
  bool inSection = false;
  for (std::size_t pos = 0; pos < text.size();) {
    Line line = lineAt(text, pos);
    pos = line.next;
    if (line.kind == LineKind::Section || line.kind == LineKind::BrokenSection) {
      if (inSection) break;  // only the first section of the name counts
      inSection = line.kind == LineKind::Section && sectionMatches(line.name, section, match);
      result.sectionFound = inSection;
      result.newKeyAt = line.next;
    } else if (inSection && line.kind == LineKind::Key) {
      if (sameNameIgnoringCase(line.name, key)) {
        result.key = line;
        break;
      }
      result.newKeyAt = line.next;
    }
  }
  return result;
}

// Removes one pair of matching quotes around the value, as the profile functions do.
std::string_view unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::string_view limitValue(std::string_view value) {
  std::size_t length = 0;
  while (length < value.size()) {
    std::size_t next = length + gb18030CharLength(value, length);
    if (next > IniFile::kMaxValueBytes) break;
    length = next;
  }
  return value.substr(0, length);
}

void insertLine(std::string& text, std::size_t at, std::string_view line, std::string_view lineBreak) {
  if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') {  // a last line without its line break
    text.insert(at, lineBreak);
    at += lineBreak.size();
  }
  text.insert(at, line);
}

void setValue(std::string& text, const std::string& section, const std::string& key, const std::string& value) {
  Lookup found = lookUp(text, section, key, SectionMatch::IgnoreCase);
  if (found.key) {
    text.replace(found.key->valueBegin, found.key->end - found.key->valueBegin, value);
    return;
  }
  const std::string lineBreak(lineBreakOf(text));
  const std::string keyLine = key + "=" + value + lineBreak;
  if (found.sectionFound)
    insertLine(text, found.newKeyAt, keyLine, lineBreak);
  else
    insertLine(text, text.size(), "[" + section + "]" + lineBreak + keyLine, lineBreak);
}

bool breaksLines(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

// A section name ends at its first "]", so one holding a "]" would not read back.
bool isWritableSection(std::string_view section) {
  return !section.empty() && !breaksLines(section) && section.find(']') == section.npos;
}

// A key must read back as the same key: no "=" inside, and nothing that makes its line a
// comment or a section header.
bool isWritableKey(std::string_view key) {
  return !key.empty() && !breaksLines(key) && key.find('=') == key.npos && key.front() != ';' && key.front() != '[';
}

}  // namespace

IniFile::IniFile(std::filesystem::path file) : m_path(std::move(file)) {}

std::string IniFile::readSetting(std::string_view section, std::string_view key) const {
  std::string bytes;
  if (readWholeFile(m_path, bytes) != FileReadStatus::Ok) return {};
  Lookup found =
      lookUp(bytes, utf8ToGb18030(trimBlanks(section)), utf8ToGb18030(trimBlanks(key)), SectionMatch::IgnoreCase);
  if (!found.key) return {};
  return gb18030ToUtf8(limitValue(unquote(found.key->value)));
}

bool IniFile::writeSetting(std::string_view section, std::string_view key, std::string_view value) {
  return writeSettings(section, {{std::string(key), std::string(value)}});
}

bool IniFile::writeSettings(std::string_view section,
                            const std::vector<std::pair<std::string, std::string>>& keyValues) {
  section = trimBlanks(section);
  if (!isWritableSection(section)) return false;
  for (const auto& [key, value] : keyValues)
    if (!isWritableKey(trimBlanks(key)) || breaksLines(value)) return false;
  if (keyValues.empty()) return true;

  const std::string sectionBytes = utf8ToGb18030(section);
  std::lock_guard lock(writeMutexFor(m_path));
  std::string original;
  FileReadStatus status = readWholeFile(m_path, original);
  if (status == FileReadStatus::Failed) return false;  // rewriting would lose what we cannot read
  std::string text = original;
  for (const auto& [key, value] : keyValues)
    setValue(text, sectionBytes, utf8ToGb18030(trimBlanks(key)), utf8ToGb18030(value));
  // Settings files name the user's folders and programs: a file that came wider (unpacked
  // from a tool's package, or written by an older copy) is narrowed even when unchanged.
  if (status == FileReadStatus::Ok && text == original) {
    narrowToPrivate(m_path);
    return true;
  }
  return replaceFileAtomically(m_path, text, kPrivateFileMode);
}

std::vector<std::string> readIniSectionKeys(const std::filesystem::path& file, std::string_view section) {
  std::string bytes;
  if (readWholeFile(file, bytes) != FileReadStatus::Ok) return {};
  const std::string wanted = utf8ToGb18030(section);
  std::vector<std::string> keys;
  bool inSection = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    Line line = lineAt(bytes, pos);
    pos = line.next;
    if (line.kind == LineKind::Section || line.kind == LineKind::BrokenSection) {
      if (inSection) break;
      inSection = line.kind == LineKind::Section && line.name == wanted;
    } else if (inSection && line.kind == LineKind::Key) {
      keys.push_back(gb18030ToUtf8(line.name));
    }
  }
  return keys;
}

bool removeIniKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
  std::lock_guard lock(writeMutexFor(file));
  std::string text;
  if (readWholeFile(file, text) != FileReadStatus::Ok) return false;
  Lookup found = lookUp(text, utf8ToGb18030(section), utf8ToGb18030(trimBlanks(key)), SectionMatch::Exact);
  if (!found.key) return false;
  text.erase(found.key->begin, found.key->next - found.key->begin);
  return replaceFileAtomically(file, text, kPrivateFileMode);
}

}  // namespace lz
