#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lz {

// An INI file read and written like the Windows profile functions do it, so that files
// written by the Windows program keep working:
// - the file's bytes are GB18030 (GBK files read unchanged); names and values in memory are UTF-8;
// - section and key names match without regard to ASCII letter case; only the first section of
//   a name is searched and the first key of a name wins; names and values are trimmed of
//   blanks, and a value wrapped in matching quotes ('…' or "…") reads without them;
// - CR LF, a lone LF and a lone CR all end a line;
// - a section name ends at the first "]" (the rest of its line is ignored); a line starting
//   with "[" but without "]" ends the section above and starts none: the keys after it are
//   in no section until the next header;
// - a line whose first non-blank character is ";" is a comment, a line without "=" is no key;
// - a missing file reads as empty values and is created by the first write.
// A write changes only the bytes of the key's own line (or inserts one line, ended like the
// file's first line (CR LF in a new file): a new key after the last key of its section, a
// new section at the end of the file), is
// serialised with every other write to the same file in this process and replaces the file
// atomically. Writes that would break the file's line structure are refused.
class IniFile {
 public:
  // Longest value a read returns, in file bytes; a longer value is cut at a character boundary.
  static constexpr std::size_t kMaxValueBytes = 4095;

  explicit IniFile(std::filesystem::path file);

  const std::filesystem::path& path() const { return m_path; }

  // Empty when the file, the section or the key is missing.
  std::string readSetting(std::string_view section, std::string_view key) const;

  // False when nothing was written: an unwritable file or folder, a section or key name that
  // is empty or cannot be one, or a line break in the value. Writing the value the file
  // already holds succeeds without touching the file.
  bool writeSetting(std::string_view section, std::string_view key, std::string_view value);

  // Several keys of one section in a single replacement of the file (all or nothing).
  bool writeSettings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keyValues);

 private:
  std::filesystem::path m_path;
};

// Names of the keys of the first section named exactly `section` (letter case counts), in
// file order; empty when the file or the section is missing.
std::vector<std::string> readIniSectionKeys(const std::filesystem::path& file, std::string_view section);

// Deletes the line of `key` (matched like IniFile does) in the first section named exactly
// `section`; every other byte of the file stays. True when a line was removed; nothing
// happens without a file or without that key.
bool removeIniKey(const std::filesystem::path& file, std::string_view section, std::string_view key);

}  // namespace lz
