#include "tools/SafeUnzip.h"

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/TextCodec.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

constexpr unsigned long kUtf8NameFlag = 0x800;
constexpr unsigned long kEncryptedFlag = 0x1;
constexpr unsigned long kUnixHost = 3;

class Archive {
 public:
  explicit Archive(const fs::path& path) : m_zip(unzOpen64(path.c_str())) {}
  ~Archive() {
    if (m_zip) unzClose(m_zip);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile get() const { return m_zip; }

 private:
  unzFile m_zip;
};

// A folder beside the target that is removed again unless its contents were moved away.
class StagingDir {
 public:
  explicit StagingDir(const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::string name = ".";
    name += target.filename().string();
    name += ".unpack-XXXXXX";
    std::string pattern = (target.parent_path() / name).string();
    if (!mkdtemp(pattern.data())) return;
    m_path = pattern;
    // mkdtemp makes a private folder; once moved into place it is an ordinary one.
    fs::permissions(m_path, fs::perms(0755), ec);
  }
  ~StagingDir() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  StagingDir(const StagingDir&) = delete;
  StagingDir& operator=(const StagingDir&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

struct Entry {
  std::string name;  // UTF-8
  unz_file_info64 info{};

  bool isDirectory() const { return name.ends_with('/') || name.ends_with('\\'); }
  unsigned long unixMode() const { return (info.version >> 8) == kUnixHost ? (info.external_fa >> 16) & 0xFFFF : 0; }
  bool isSymlink() const { return (unixMode() & S_IFMT) == S_IFLNK; }
  bool isExecutable() const { return (unixMode() & 0111) != 0; }
};

std::optional<Entry> currentEntry(unzFile zip) {
  Entry entry;
  if (unzGetCurrentFileInfo64(zip, &entry.info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return std::nullopt;
  std::string raw(entry.info.size_filename, '\0');
  if (unzGetCurrentFileInfo64(zip, nullptr, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK)
    return std::nullopt;
  entry.name = (entry.info.flag & kUtf8NameFlag) ? raw : gb18030ToUtf8(raw);
  return entry;
}

// The entry's place below the target, or nothing when its name would reach outside it.
std::optional<fs::path> relativePlace(std::string name) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.starts_with('/')) return std::nullopt;
  const bool driveLetter =
      name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  if (driveLetter) return std::nullopt;
  fs::path place;
  std::size_t start = 0;
  while (start <= name.size()) {
    const auto slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") place /= part;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return place;
}

bool extractFile(unzFile zip, const Entry& entry, const fs::path& destination) {
  if (entry.info.compression_method != 0 && entry.info.compression_method != Z_DEFLATED) return false;
  if (entry.info.flag & kEncryptedFlag) return false;
  std::error_code ec;
  fs::create_directories(destination.parent_path(), ec);
  if (ec || unzOpenCurrentFile(zip) != UNZ_OK) return false;
  std::ofstream out(destination, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(64 * 1024);
  ZPOS64_T written = 0;
  int read = 0;
  while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    out.write(buffer.data(), read);
    written += static_cast<ZPOS64_T>(read);
  }
  // Closing checks the CRC, but only of an entry that was read to its end.
  const bool intact = read == 0 && unzCloseCurrentFile(zip) == UNZ_OK && written == entry.info.uncompressed_size;
  out.close();
  if (!intact || !out) return false;
  fs::permissions(destination, entry.isExecutable() ? fs::perms(0755) : fs::perms(0644), ec);
  return !ec;
}

bool unpackInto(unzFile zip, const fs::path& staging) {
  for (int step = unzGoToFirstFile(zip); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(zip)) {
    if (step != UNZ_OK) return false;
    const auto entry = currentEntry(zip);
    if (!entry) return false;
    const auto place = relativePlace(entry->name);
    if (!place) return false;
    if (entry->isSymlink() || place->empty()) continue;
    std::error_code ec;
    if (entry->isDirectory()) {
      fs::create_directories(staging / *place, ec);
      if (ec) return false;
    } else if (!extractFile(zip, *entry, staging / *place)) {
      return false;
    }
  }
  return true;
}

struct Move {
  fs::path from;
  fs::path to;
};

bool isInside(const fs::path& path, const fs::path& root) {
  return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// The folder a link at `place` points to, when that folder lies inside the run folder.
std::optional<fs::path> followedFolderLink(const fs::path& place, const fs::path& runDir) {
  if (runDir.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path resolved = fs::canonical(place, ec);
  if (ec || !fs::is_directory(fs::symlink_status(resolved, ec))) return std::nullopt;
  const fs::path root = fs::canonical(runDir, ec);
  if (ec || !isInside(resolved, root)) return std::nullopt;
  return resolved;
}

// Plans moving `from` to `to`, merging folders that exist on both sides, before anything is
// moved. A file of the archive replaces a file (or a link, never what it points to) of the
// same name; a folder link is entered only when it points inside the run folder. Anything
// else in the way (a file where the archive has a folder, a folder where it has a file, a
// link leading elsewhere) refuses the archive: nothing that was there is ever deleted.
bool planMoves(const fs::path& from, const fs::path& to, const fs::path& runDir, std::vector<Move>& moves) {
  std::error_code ignored;
  const auto there = fs::symlink_status(to, ignored);
  const bool fromFolder = fs::is_directory(fs::symlink_status(from, ignored));
  if (!fs::exists(there)) {
    if (fs::is_symlink(there)) return false;  // a dangling link: it could be made to lead anywhere
    moves.push_back({from, to});
    return true;
  }
  fs::path folder = to;
  if (fs::is_symlink(there)) {
    const auto followed = followedFolderLink(to, runDir);
    if (!followed) {
      // A link to a file is replaced by the archive's file, like a file would be.
      const bool linksToFile = !fs::is_directory(fs::status(to, ignored));
      if (fromFolder || !linksToFile) return false;
      moves.push_back({from, to});
      return true;
    }
    folder = *followed;
  } else if (!fs::is_directory(there)) {
    if (fromFolder) return false;
    moves.push_back({from, to});
    return true;
  }
  if (!fromFolder) return false;
  std::error_code listing;
  for (const auto& child : fs::directory_iterator(from, listing))
    if (!planMoves(child.path(), folder / child.path().filename(), runDir, moves)) return false;
  return !listing;
}

// The folder to unpack into: the target itself, or the folder it links to when that lies
// inside the run folder. Nothing when it is a link leading elsewhere, or not a folder.
std::optional<fs::path> unpackTarget(const fs::path& targetDir, const fs::path& runDir) {
  std::error_code ec;
  const auto status = fs::symlink_status(targetDir, ec);
  if (fs::is_symlink(status)) return followedFolderLink(targetDir, runDir);
  if (fs::exists(status) && !fs::is_directory(status)) return std::nullopt;
  return targetDir;
}

}  // namespace

int safeUnzip(const fs::path& archive, const fs::path& targetDir, const fs::path& runDir) {
  const auto target = unpackTarget(targetDir, runDir);
  if (!target) return 0;
  Archive zip(archive);
  if (!zip.get()) return 0;
  StagingDir staging(*target);
  if (staging.path().empty() || !unpackInto(zip.get(), staging.path())) return 0;
  std::vector<Move> moves;
  if (!planMoves(staging.path(), *target, runDir, moves)) return 0;
  for (const auto& move : moves) {
    std::error_code ec;
    fs::rename(move.from, move.to, ec);
    if (ec) return 0;
  }
  return 1;
}

}  // namespace lz
