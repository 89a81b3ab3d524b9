#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace lz {

// Names of the directory's files (never subdirectories) matching one of the "|"-separated
// patterns, pattern by pattern, each in the order the file system returns them. Patterns
// match like the Windows finder did: "*.*" is every name, letters ignore case.
std::vector<std::string> listFiles(const std::string& directory, const std::string& patterns);

// Windows-like attribute word of a file: read-only 1 (no write bit), hidden 2 (name starts
// with "."), directory 16, archive 32 (every regular file). 0 when the path cannot be read.
enum FileAttribute : unsigned {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrDirectory = 16,
  kAttrArchive = 32
};
unsigned fileAttributes(const std::string& path);
// Folder tabs leave out hidden files. On Linux hidden means a name that begins with ".",
// whatever the permission bits say (a read-only dotfile is as hidden as any other).
inline bool isSkippedInFolderList(unsigned attributes) {
  return (attributes & kAttrHidden) != 0;
}

struct FileTimeTexts {
  std::string creation;
  std::string lastWrite;
  std::string lastAccess;
};
// Style 2, date and time, hour mode of the locale. All three empty when the file cannot be
// opened for reading. Creation is the birth time where the file system keeps one, else the
// change time.
FileTimeTexts fileTimes(const std::string& path);

// part: 0 date and time, 1 date, 2 month and day, 3 time, 4 hour and minute, 5 minute and
// second. style 1..4 (others count as 1). hourMode 1 = 12 hours, 2 = 24 hours, else the
// locale's setting (`localeUses24Hours`).
std::string formatDateTime(const DateTime& time, int style, int part, int hourMode, bool localeUses24Hours);
std::string formatDateTime(const DateTime& time, int style, int part, int hourMode);

// Whether the C library's time format for the current LC_TIME locale counts 24 hours.
bool localeUses24Hours();
// The same decision for one strftime format ("%H:%M:%S" yes, "%I:%M:%S %p" no).
bool timeFormatUses24Hours(const std::string& strftimeFormat);

// Everything a folder row shows about one file, from a single look-up.
struct FileDetails {
  bool found = false;
  unsigned attributes = 0;
  std::uint64_t size = 0;
  FileTimeTexts times;  // empty when the file cannot be opened for reading
  // The creation and last-write instants as day numbers (days since 30 December 1899 UTC,
  // time of day as fraction), for sorting; set together with the texts.
  std::optional<double> creationDay;
  std::optional<double> lastWriteDay;
};
// `wantTimes` false skips opening the file and the time texts (the icon view shows none).
FileDetails fileDetails(const std::string& path, bool wantTimes, bool localeUses24Hours);

// One file of a folder tab's listing and what its row shows.
struct FolderEntry {
  std::string name;
  FileDetails details;  // `found` false when it vanished since the listing
};

// Reads a directory's files for a folder tab, a few at a time, in the order the file system
// returns them: no subdirectories (nor links to them) and no hidden names. Each file is
// looked up once, relative to the directory's descriptor; with `wantDetails` false only
// where the directory entry does not tell a file from a directory. Movable, so a worker
// thread can go on where the first screen stopped.
class FolderReader {
 public:
  FolderReader(const std::string& directory, bool wantDetails, bool localeUses24Hours);
  FolderReader(FolderReader&& other) noexcept;
  FolderReader& operator=(FolderReader&&) = delete;
  FolderReader(const FolderReader&) = delete;
  ~FolderReader();

  bool isOpen() const { return m_dir != nullptr; }
  // Appends up to `count` entries; false once the directory has no more.
  bool read(std::size_t count, std::vector<FolderEntry>& out);
  // One named file of the directory, as read() would give it; nullopt for a directory, a
  // hidden name, or a name that is not there.
  std::optional<FolderEntry> entry(const std::string& name) const;
  // The details of a name read() gave without them: one look-up. A file that vanished since
  // gets none (`found` false), as read() would have given it.
  FileDetails detailsOf(const std::string& name) const;
  // Whether the entries read() gives from now on carry their details.
  void setWantDetails(bool want) { m_wantDetails = want; }

 private:
  void* m_dir = nullptr;  // DIR*
  int m_fd = -1;
  bool m_wantDetails;
  bool m_use24;
};

// The day number of a moment given as seconds and nanoseconds since 1970 (UTC).
double dayNumberOf(std::int64_t seconds, std::uint32_t nanoseconds);

// Size in bytes of a file; 0 when it is not found or is a directory.
std::uint64_t fileSize(const std::string& path);

// The text from the last "." of the path's last component on (".docx"); empty without one.
std::string extensionOf(const std::string& path);

}  // namespace lz
