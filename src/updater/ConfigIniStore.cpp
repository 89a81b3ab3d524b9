/*
 * Reads and writes single keys of a GB18030 INI file. Every call loads the whole file, converts it
 * to UTF-8 lines with the CR removed, and walks the wanted section with forEachKey. A write edits
 * that line list and writes every line back with CRLF, converted to GB18030 again. The mutex
 * serialises the calls on one store, so one write's read, edit and rewrite cannot interleave with
 * another call on the same object.
 */
#include "updater/ConfigIniStore.h"

#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "net/TextOperations.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

// A missing or unreadable file gives no lines, so read returns empty and write builds the file
// from nothing.
std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::vector<std::string> lines;
  std::istringstream text(gb18030ToUtf8(bytes.str()));
  for (std::string line; std::getline(text, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Names match after trimming blanks and lowering ASCII letters: " Name " and "name" are the same.
bool sameName(std::string_view a, std::string_view b) { return asciiLower(trimBlanks(a)) == asciiLower(trimBlanks(b)); }

// The section name of a "[name]" line.
std::optional<std::string> sectionOf(const std::string& line) {
  const std::string trimmed = trimBlanks(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return std::nullopt;
  return trimmed.substr(1, trimmed.size() - 2);
}

// Calls `visit(index, key, value)` for every key line of `section`; stops when it returns true.
template <typename Visit>
void forEachKey(const std::vector<std::string>& lines, const std::string& section, Visit visit) {
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (auto name = sectionOf(lines[i])) {
      // A later header with the same section name turns the scan back on, so keys in both parts
      // are visited.
      inside = sameName(*name, section);
      continue;
    }
    // Lines without "=" are skipped; the key ends at the first "=", so "a=b=c" has key "a" and
    // value "b=c".
    const auto equals = lines[i].find('=');
    if (inside && equals != std::string::npos && visit(i, lines[i].substr(0, equals), lines[i].substr(equals + 1)))
      return;
  }
}

}  // namespace

// Gives the trimmed value of the first matching key; a missing key, section or file gives an empty
// string, the same as an empty value.
std::string ConfigIniStore::read(const std::string& section, const std::string& key) {
  std::lock_guard lock(m_mutex);
  std::string found;
  forEachKey(readLines(m_file), section, [&](std::size_t, const std::string& name, const std::string& value) {
    if (!sameName(name, key)) return false;
    found = trimBlanks(value);
    return true;
  });
  return found;
}

void ConfigIniStore::write(const std::string& section, const std::string& key, const std::string& value) {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> lines = readLines(m_file);
  const std::string line = key + "=" + value;
  std::optional<std::size_t> keyLine;
  std::optional<std::size_t> lastOfSection;
  // Until the key is found, each key line seen in the section is recorded, so a new key goes after
  // the section's last key; the visit stops at the first match.
  forEachKey(lines, section, [&](std::size_t i, const std::string& name, const std::string&) {
    lastOfSection = i;
    if (sameName(name, key)) keyLine = i;
    return keyLine.has_value();
  });
  // The section exists but has no key lines: the last header with that name becomes the insertion
  // point.
  if (!lastOfSection) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (auto name = sectionOf(lines[i]); name && sameName(*name, section)) lastOfSection = i;
  }
  if (keyLine) {
    lines[*keyLine] = line;
  } else if (lastOfSection) {
    // Inserting right after that line keeps the key inside its section even when other sections
    // follow.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastOfSection + 1), line);
  } else {
    // A missing section is appended at the end of the file together with the key.
    lines.push_back("[" + section + "]");
    lines.push_back(line);
  }

  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  // The temporary lies beside config.ini so the rename stays on one file system; the process id
  // keeps two processes from writing the same temporary.
  const auto temporary = m_file.parent_path() / (m_file.filename().string() + ".tmp" + std::to_string(getpid()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << utf8ToGb18030(text);
    if (!out.flush()) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, m_file, ec);
  // When the rename fails the temporary is removed and config.ini stays as it was.
  if (ec) std::filesystem::remove(temporary, ec);
}

}  // namespace lz
