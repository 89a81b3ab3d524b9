/*
 * Answers file questions in the shape a Windows-style caller expects: pattern listings, attribute
 * words, time texts in fixed picture styles, and day numbers. FolderReader holds an open directory
 * stream and looks each name up relative to its descriptor, so a reader can be moved to another
 * thread and resumed. A row's details come from one statx call. Times are formatted only when the
 * file is readable, judged by the permission bits first and by the kernel second.
 */
#include "workspace/FileServices.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <utility>

namespace lz {
namespace {

// Splits on every '|' and keeps empty pieces: "" gives one empty pattern, and "*.txt|" gives
// "*.txt" and "". When no bar is left, bar - start exceeds the remainder, so substr takes the
// rest.
std::vector<std::string> splitPatterns(const std::string& patterns) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (true) {
    const auto bar = patterns.find('|', start);
    result.push_back(patterns.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return result;
}

bool matchesPattern(const std::string& pattern, const char* name) {
  // Handled before fnmatch because fnmatch would demand a dot for "*.*" and so miss names such as
  // "README".
  if (pattern == "*.*" || pattern == "*") return true;
  return fnmatch(pattern.c_str(), name, FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

bool isDirectoryEntry(int dirFd, const dirent& entry) {
  // Only an unknown type or a link is stat'ed. That call follows links, so a link to a directory
  // counts as a directory.
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return entry.d_type == DT_DIR;
  struct stat info {};
  return fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

DateTime toLocal(std::time_t seconds) {
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

struct FormatRow {
  const char* date;
  const char* time;
  const char* monthDay;
  const char* hourMinute;
  const char* minuteSecond;
};

// Style n picks row n-1. Each row gives the pictures for date, time, month-day, hour-minute and
// minute-second. The first three date pictures end in a space where a time may follow.
constexpr FormatRow kFormats[] = {
    {"yyyy年MM月dd日 ", "hh时mm分ss秒", "MM月dd日", "hh时mm分", "mm分ss秒"},
    {"yyyy-MM-dd ", "hh:mm:ss", "MM-dd", "hh:mm", "mm:ss"},
    {"yyyy/MM/dd ", "hh/mm/ss", "MM/dd", "hh/mm", "mm/ss"},
    {"yyyyMMdd", "hhmmss", "MMdd", "hhmm", "mmss"},
};

// Expands the pictures yyyy, MM, dd, hh, HH, mm and ss; everything else is copied.
std::string expandPicture(const std::string& picture, const DateTime& t) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    // Tokens are tried in this order and matched case-sensitively, so "MM" is the month and "mm"
    // the minute.
    auto is = [&](const char* token) { return picture.compare(i, std::char_traits<char>::length(token), token) == 0; };
    if (is("yyyy")) {
      std::string year = std::to_string(t.year);
      // Pads short years to four digits: 987 gives "0987".
      out += std::string(year.size() < 4 ? 4 - year.size() : 0, '0') + year;
      i += 4;
    } else if (is("MM")) {
      out += twoDigits(t.month), i += 2;
    } else if (is("dd")) {
      out += twoDigits(t.day), i += 2;
    } else if (is("HH")) {
      out += twoDigits(t.hour), i += 2;
    } else if (is("hh")) {
      // Twelve-hour clock: hour 0 gives 12, and hour 13 gives 1, padded to "01".
      const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
      out += twoDigits(hour12), i += 2;
    } else if (is("mm")) {
      out += twoDigits(t.minute), i += 2;
    } else if (is("ss")) {
      out += twoDigits(t.second), i += 2;
    } else {
      out += picture[i++];
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> listFiles(const std::string& directory, const std::string& patterns) {
  std::vector<std::string> names;
  for (const std::string& pattern : splitPatterns(patterns)) {
    // The directory is opened again for each pattern, so a name that matches two patterns appears
    // once per pattern.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir) return names;  // a directory that vanished lists nothing more
    while (const dirent* entry = readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (matchesPattern(pattern, entry->d_name) && !isDirectoryEntry(dirfd(dir.get()), *entry))
        names.emplace_back(name);
    }
  }
  return names;
}

static unsigned attributesOf(const std::string& path, unsigned mode) {
  unsigned word = 0;
  if (!(mode & (S_IWUSR | S_IWGRP | S_IWOTH))) word |= kAttrReadOnly;
  const auto slash = path.find_last_of('/');
  // Looks at the first character after the last slash, or at the start when there is none: "/a/.x"
  // is hidden, "/.a/x" is not.
  if (path.compare(slash == std::string::npos ? 0 : slash + 1, 1, ".") == 0) word |= kAttrHidden;
  if (S_ISDIR(mode)) word |= kAttrDirectory;
  if (S_ISREG(mode)) word |= kAttrArchive;
  return word;
}

unsigned fileAttributes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? attributesOf(path, info.st_mode) : 0;
}

namespace {

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

// The row's details from one look-up; `readable` says whether the file may be opened for
// reading, as times are shown only for those.
FileDetails detailsOf(const std::string& name, const struct statx& info, bool readable, bool use24,
                      bool wantAccessTime = true) {
  FileDetails details;
  details.found = true;
  details.attributes = attributesOf(name, info.stx_mode);
  details.size = S_ISDIR(info.stx_mode) ? 0 : info.stx_size;
  if (readable) {
    // A birth time the kernel did not fill, or reports as zero, falls back to the change time.
    const bool hasBirth = (info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0;
    const statx_timestamp& created = hasBirth ? info.stx_btime : info.stx_ctime;
    details.times = {formatDateTime(toLocal(created.tv_sec), 2, 0, 0, use24),
                     formatDateTime(toLocal(info.stx_mtime.tv_sec), 2, 0, 0, use24),
                     wantAccessTime ? formatDateTime(toLocal(info.stx_atime.tv_sec), 2, 0, 0, use24) : std::string{}};
    // Day numbers are set only together with the time texts, so unreadable files sort without
    // dates.
    details.creationDay = dayNumberOf(created.tv_sec, created.tv_nsec);
    details.lastWriteDay = dayNumberOf(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  }
  return details;
}

// Whether the process may read a file of this owner and mode, from the permission bits
// alone; a "no" is asked of the kernel again, as an access list may still allow it.
class ReadPermission {
 public:
  ReadPermission() : m_uid(geteuid()), m_gid(getegid()) {
    // Asks for the count first, then shrinks the list to what the second call actually returned. A
    // result of -1 leaves the list empty.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
      m_groups.resize(static_cast<std::size_t>(count));
      m_groups.resize(static_cast<std::size_t>(std::max(0, getgroups(count, m_groups.data()))));
    }
  }
  bool byMode(const struct statx& info) const {
    // Root may read anything by mode. An owner is judged only by the user bits, even when the
    // group or other bits would allow reading.
    if (m_uid == 0) return true;
    if (info.stx_uid == m_uid) return (info.stx_mode & S_IRUSR) != 0;
    const bool member =
        info.stx_gid == m_gid || std::find(m_groups.begin(), m_groups.end(), info.stx_gid) != m_groups.end();
    // A member of the file's group, primary or supplementary, is judged by the group bits; anyone
    // else by the other bits.
    return (info.stx_mode & (member ? S_IRGRP : S_IROTH)) != 0;
  }

 private:
  uid_t m_uid;
  gid_t m_gid;
  std::vector<gid_t> m_groups;
};

const ReadPermission& processPermission() {
  static const ReadPermission process;  // the process's identity does not change
  return process;
}

// The entry of one name in an open directory; nullopt when it is no row of a folder tab.
// `type` is the directory entry's type (DT_UNKNOWN when not known).
std::optional<FolderEntry> folderEntryAt(int dirFd, const char* name, unsigned char type, bool wantDetails, bool use24,
                                         const ReadPermission& permission) {
  if (name[0] == '.') return std::nullopt;  // hidden, and "." and ".."
  // Links and unknown types need statx, which follows links, to tell whether the target is a
  // directory.
  const bool typeKnown = type != DT_UNKNOWN && type != DT_LNK;
  if (typeKnown && type == DT_DIR) return std::nullopt;
  FolderEntry entry{name, {}};
  // Without details, a known non-directory type needs no look-up at all.
  if (!wantDetails && typeKnown) return entry;
  struct statx info {};
  // A name that vanished since the listing (or a link to nowhere) still gets its row,
  // without details.
  if (statx(dirFd, name, AT_STATX_SYNC_AS_STAT, kStatxMask, &info) != 0) return entry;
  if (S_ISDIR(info.stx_mode)) return std::nullopt;
  if (!wantDetails) return entry;
  // Readable as an open for reading would find it, without opening the file (the list
  // never shows the access time). Sockets cannot be opened at all.
  const bool readable =
      !S_ISSOCK(info.stx_mode) && (permission.byMode(info) || faccessat(dirFd, name, R_OK, AT_EACCESS) == 0);
  entry.details = detailsOf(name, info, readable, use24, false);
  return entry;
}

}  // namespace

FolderReader::FolderReader(const std::string& directory, bool wantDetails, bool use24)
    : m_wantDetails(wantDetails), m_use24(use24) {
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened leaves m_dir null and m_fd at -1. read() then returns false
  // and the lookups return nothing.
  m_dir = dir;
  if (dir) m_fd = dirfd(dir);
}

// The moved-from reader gives up its stream, so only one destructor closes it.
FolderReader::FolderReader(FolderReader&& other) noexcept
    : m_dir(std::exchange(other.m_dir, nullptr)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_wantDetails(other.m_wantDetails),
      m_use24(other.m_use24) {}

FolderReader::~FolderReader() {
  if (m_dir) closedir(static_cast<DIR*>(m_dir));
}

bool FolderReader::read(std::size_t count, std::vector<FolderEntry>& out) {
  if (!m_dir) return false;
  // Names that folderEntryAt rejects (hidden names, directories) do not count toward `count`. The
  // loop reads on until enough rows are added or the stream ends. Rows already appended stay in
  // `out` when it ends early.
  for (std::size_t added = 0; added < count;) {
    errno = 0;
    const dirent* found = readdir(static_cast<DIR*>(m_dir));
    if (!found) return false;  // the end, or a directory that vanished: nothing more
    if (auto entry = folderEntryAt(m_fd, found->d_name, found->d_type, m_wantDetails, m_use24, processPermission())) {
      out.push_back(std::move(*entry));
      ++added;
    }
  }
  return true;
}

std::optional<FolderEntry> FolderReader::entry(const std::string& name) const {
  if (m_fd < 0 || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  struct statx info {};
  // This first statx only checks that the name exists, without following links, so a dangling link
  // still gets its row without details.
  if (statx(m_fd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) != 0) return std::nullopt;
  return folderEntryAt(m_fd, name.c_str(), DT_UNKNOWN, m_wantDetails, m_use24, processPermission());
}

FileDetails FolderReader::detailsOf(const std::string& name) const {
  if (m_fd < 0) return {};
  auto entry = folderEntryAt(m_fd, name.c_str(), DT_UNKNOWN, true, m_use24, processPermission());
  return entry ? std::move(entry->details) : FileDetails{};
}

FileDetails fileDetails(const std::string& path, bool wantTimes, bool use24) {
  struct statx info {};
  // Times are shown only for files that can be opened for reading.
  const int fd = wantTimes ? open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) : -1;
  const bool readable = fd >= 0;
  const bool ok = readable ? statx(fd, "", AT_EMPTY_PATH, kStatxMask, &info) == 0
                           : statx(AT_FDCWD, path.c_str(), 0, kStatxMask, &info) == 0;
  if (fd >= 0) close(fd);
  return ok ? detailsOf(path, info, readable, use24) : FileDetails{};
}

FileTimeTexts fileTimes(const std::string& path) {
  return fileDetails(path, true, localeUses24Hours()).times;
}

std::string formatDateTime(const DateTime& time, int style, int part, int hourMode, bool locale24) {
  const FormatRow& row = kFormats[(style >= 1 && style <= 4 ? style : 1) - 1];
  std::string date;
  std::string clock;
  switch (part) {
    case 0:
      date = row.date, clock = row.time;
      break;
    case 1:
      // Drops the trailing space that is kept for a following time.
      date = row.date, date.erase(date.find_last_not_of(' ') + 1);
      break;
    case 2:
      date = row.monthDay;
      break;
    case 3:
      clock = row.time;
      break;
    case 4:
      clock = row.hourMinute;
      break;
    case 5:
      clock = row.minuteSecond;
      break;
    // Any other part leaves both pictures empty, so the result is an empty string.
    default:
      break;
  }
  // hourMode 2 forces 24 hours and 1 forces 12; any other value follows the locale. The switch
  // works by rewriting each "hh" in the clock picture as "HH".
  const bool use24 = hourMode == 2 || (hourMode != 1 && locale24);
  if (use24)
    for (std::size_t at = clock.find("hh"); at != std::string::npos; at = clock.find("hh", at))
      clock.replace(at, 2, "HH");
  return expandPicture(date, time) + expandPicture(clock, time);
}

std::string formatDateTime(const DateTime& time, int style, int part, int hourMode) {
  return formatDateTime(time, style, part, hourMode, localeUses24Hours());
}

bool timeFormatUses24Hours(const std::string& format) {
  // Steps past each conversion character, so in "%%H" the 'H' is not read as %H.
  for (std::size_t at = format.find('%'); at != std::string::npos && at + 1 < format.size();
       at = format.find('%', at + 2)) {
    std::size_t spec = at + 1;
    while (spec < format.size() && (format[spec] == 'E' || format[spec] == 'O')) ++spec;
    if (spec >= format.size()) break;
    const char c = format[spec];
    if (c == 'I' || c == 'l' || c == 'r') return false;
    if (c == 'H' || c == 'k' || c == 'T' || c == 'R') return true;
  }
  // A format with no hour conversion counts as 24 hours.
  return true;
}

bool localeUses24Hours() {
  return timeFormatUses24Hours(nl_langinfo(T_FMT));
}

double dayNumberOf(std::int64_t seconds, std::uint32_t nanoseconds) {
  constexpr double kSecondsPerDay = 86400.0;
  // Example: 86400 seconds after the epoch is day 25570.0, and noon of 1 January 1970 is 25569.5.
  constexpr double kUnixEpochDay = 25569.0;  // 1 January 1970 counted from 30 December 1899
  return kUnixEpochDay + (static_cast<double>(seconds) + nanoseconds / 1e9) / kSecondsPerDay;
}

std::uint64_t fileSize(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

std::string extensionOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot that sits only in a directory part gives no extension: "/a.b/c" gives "". ".bashrc"
  // gives ".bashrc", and "x.tar.gz" gives ".gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

}  // namespace lz
