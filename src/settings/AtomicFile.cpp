/*
 * Implements the file helpers on raw POSIX calls. It reads whole files, retrying on EINTR. It
 * replaces a file through a hidden mkostemp temporary beside it, which is flushed, given its
 * permission bits and renamed over the target. It removes temporaries that a killed run left
 * behind. ReplacingFile needs its constructor, write and commit called in that order; discard,
 * also run by the destructor, unlinks whatever temporary remains. The file also narrows files and
 * folders to their owner and hands out one mutex per resolved path.
 */
#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

namespace lz {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  // Closes now so that a failing close (delayed write errors) can be seen.
  bool close() {
    int fd = m_fd;
    m_fd = -1;
    // m_fd is set to -1 before the call, so the destructor never closes the descriptor a second
    // time.
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take fewer bytes than asked, so the loop writes the remainder until none is
    // left.
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void syncDirectory(const std::filesystem::path& dir) {
  FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Syncing the folder makes the rename itself durable. A failure here is not reported, since the
  // new content is already in place.
  if (fd.valid()) ::fsync(fd.get());
}

std::filesystem::path directoryOf(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  // A bare file name has an empty parent, which is turned into ".", so the folder can still be
  // opened and used in the temporary pattern.
  return dir.empty() ? std::filesystem::path(".") : dir;
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::filesystem::path resolvedTarget(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  // weakly_canonical resolves links in the existing part of the path. On any error, the path is
  // used as given.
  return error ? file : resolved;
}

}  // namespace

FileReadStatus readWholeFile(const std::filesystem::path& file, std::string& bytes) {
  bytes.clear();
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  // A missing file or a missing folder on its path counts as Missing. Every other open error
  // counts as Failed.
  if (!fd.valid()) return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Failed;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return FileReadStatus::Failed;
  // The size from fstat is only a first guess at the buffer size.
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    // The buffer grows by 4 KiB whenever it is full, so a file larger than fstat reported, or a
    // size-0 file such as those under /proc, is still read to its end. A read returning 0 ends the
    // loop.
    if (filled == bytes.size()) bytes.resize(bytes.size() + 4096);  // the file may have grown
    ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();
      return FileReadStatus::Failed;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return FileReadStatus::Ok;
}

bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, unsigned newFileMode) {
  ReplacingFile replacing(file);
  // If write fails, commit is skipped, and the ReplacingFile's destructor removes the temporary.
  return replacing.write(bytes) && replacing.commit(newFileMode);
}

ReplacingFile::ReplacingFile(const std::filesystem::path& target) : m_target(resolvedTarget(target)) {
  // Hidden while unfinished, and in the same folder so that the rename cannot cross filesystems.
  std::string temporary = temporaryPatternFor(m_target);
  // mkostemp replaces the six X in place. On failure, m_temporary stays empty, so isOpen reports
  // false.
  m_fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (m_fd >= 0) m_temporary = temporary;
}

ReplacingFile::~ReplacingFile() {
  discard();
}

bool ReplacingFile::write(std::string_view bytes) {
  return m_fd >= 0 && writeAll(m_fd, bytes);
}

bool ReplacingFile::commit(unsigned newFileMode) {
  if (!isOpen()) return false;
  if (m_fd >= 0) {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
      discard();
      return false;
    }
  }
  // Opened again: a library may have written the content through a descriptor of its own.
  FileDescriptor fd(::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat existing {};
  // The permission bits come from the existing target, where 07777 keeps setuid, setgid and
  // sticky. With no target, newFileMode is used. For example, an old file at 0644 with newFileMode
  // 0600 ends as 0600.
  mode_t mode = ::stat(m_target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode;
  if ((newFileMode & 077) == 0) mode &= ~mode_t{077};
  // The fsync comes before the rename, so the name never points at content not yet on disk.
  bool ok = fd.valid() && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  // close runs even after an earlier failure, and its result joins ok.
  ok = fd.close() && ok;
  ok = ok && ::rename(m_temporary.c_str(), m_target.c_str()) == 0;
  if (!ok) {
    discard();
    return false;
  }
  // The temporary name is now the target's, so clearing it keeps discard from unlinking anything
  // later.
  m_temporary.clear();
  syncDirectory(directoryOf(m_target));
  return true;
}

void ReplacingFile::discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
  m_temporary.clear();
}

std::string temporaryPatternFor(const std::filesystem::path& target) {
  std::string pattern = directoryOf(target).string();
  pattern += "/.";
  pattern += target.filename().string();
  pattern += kTemporaryMark;
  pattern += "XXXXXX";
  return pattern;
}

bool isLeftoverTemporary(std::string_view fileName) {
  constexpr std::size_t kSuffix = 6;
  // A match needs at least a leading dot, the mark and six characters. ".notes.lz-part-a1B2c3"
  // matches.
  if (fileName.size() < 1 + kTemporaryMark.size() + kSuffix || fileName.front() != '.') return false;
  const std::size_t mark = fileName.size() - kSuffix - kTemporaryMark.size();
  if (fileName.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return false;
  for (char c : fileName.substr(fileName.size() - kSuffix)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

std::size_t removeLeftoverTemporaries(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code error;
  // Iteration stops at the first error, and any entries after it are left in place.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!isLeftoverTemporary(it->path().filename().string())) continue;
    std::error_code ignored;
    // Only regular files are removed, so a folder with such a name stays.
    if (it->is_regular_file(ignored) && std::filesystem::remove(it->path(), ignored)) ++removed;
  }
  return removed;
}

bool narrowToPrivate(const std::filesystem::path& path) {
  // Opened without following a link, so what is narrowed is what was looked at.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat info {};
  // Files of other users are refused before any change is made.
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || info.st_uid != ::geteuid()) return false;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return false;
  if ((info.st_mode & 077) == 0) return true;
  // 07700 keeps the owner's bits and the setuid, setgid and sticky bits, so a 0755 folder becomes
  // 0700.
  return ::fchmod(fd.get(), info.st_mode & 07700) == 0;
}

bool makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // The comparison with its own parent keeps a root path from recursing on itself.
  if (folder.has_parent_path() && folder.parent_path() != folder)
    std::filesystem::create_directories(folder.parent_path(), error);
  // EEXIST is accepted, so an existing folder is narrowed instead of rejected.
  if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
  // A regular file of the user's also passes narrowToPrivate, so the directory check decides the
  // result.
  return narrowToPrivate(folder) && std::filesystem::is_directory(folder, error);
}

std::mutex& writeMutexFor(const std::filesystem::path& file) {
  static std::mutex registryMutex;
  // Entries are never removed: a program touches a handful of files, and a reference handed
  // out must stay valid.
  static std::map<std::string, std::unique_ptr<std::mutex>> registry;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(file, error);
  // The key is made absolute and resolved, so "./f", "a/../f" and a link to f share one mutex. If
  // absolute fails, the path is resolved as given.
  const std::string key = resolvedTarget(error ? file : absolute).string();
  std::lock_guard lock(registryMutex);
  auto& slot = registry[key];
  // operator[] inserts an empty pointer for a new key, which gets its mutex here.
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

}  // namespace lz
