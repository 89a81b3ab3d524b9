/*
 * Copies a regular file, a symbolic link or a folder tree so that the target name appears only
 * once the copy is complete. copyIntoPlace picks a branch by source type; each branch builds the
 * copy under a temporary name from temporaryPatternFor, registers that name in a shared set, then
 * renames it onto the target without replacing anything. Content goes through a reflink,
 * copy_file_range or a buffer with holes kept, modes and times follow the source, and CopyProgress
 * takes byte counts, the current name and the cancel request. removeCopyLeftovers deletes
 * temporaries that no running copy has registered.
 */
#include "workspace/FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "settings/AtomicFile.h"
#include "workspace/Launching.h"

namespace lz {
namespace fs = std::filesystem;
namespace {

// Small enough that a cancel is seen within a moment on a slow disk.
constexpr std::size_t kChunk = 8u << 20;

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }
  bool close() {
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
  }

 private:
  int m_fd;
};

// Temporaries of copies running now: a folder listed meanwhile must not take them for leftovers.
std::mutex& activeMutex() {
  static std::mutex mutex;
  return mutex;
}
// Normalised paths of running copies' temporaries, read and changed only under activeMutex.
std::set<std::string>& activeTemporaries() {
  static std::set<std::string> names;
  return names;
}

// Keeps the name registered for this object's life, so it is dropped on every return path of the
// copy.
class ActiveTemporary {
 public:
  explicit ActiveTemporary(const std::string& path) : m_path(fs::path(path).lexically_normal().string()) {
    std::lock_guard lock(activeMutex());
    activeTemporaries().insert(m_path);
  }
  ~ActiveTemporary() {
    std::lock_guard lock(activeMutex());
    activeTemporaries().erase(m_path);
  }
  ActiveTemporary(const ActiveTemporary&) = delete;
  ActiveTemporary& operator=(const ActiveTemporary&) = delete;

 private:
  std::string m_path;
};

enum class Step { Ok, Failed, Cancelled };

// What one copy needs on its way down the tree.
struct Copy {
  CopyProgress& progress;
  std::uint64_t bytesPerSecond;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::uint64_t paced = 0;

  // Sleeps until `bytes` more are due at the pace asked for.
  void pace(std::uint64_t bytes) {
    // The deadline counts from the start, not per chunk, so time the copy itself took shortens the
    // sleep. Example: at 524288 bytes per second, after 1048576 bytes in all the wait ends 1048576
    // * 1000000 / 524288 = 2000000 microseconds after start.
    if (bytesPerSecond == 0) return;
    paced += bytes;
    std::this_thread::sleep_until(start + std::chrono::microseconds(paced * 1000000 / bytesPerSecond));
  }
};

// pwrite may write only part of the data or be interrupted; the loop resumes at the moved offset.
// The descriptor's own position is never used.
bool writeAll(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Copies [from, to) of `in` to the same place of `out`: in the kernel where it can, else
// through a buffer.
Step copyRange(int in, int out, off_t from, off_t to, Copy& copy) {
  CopyProgress& progress = copy.progress;
  bool kernel = true;
  std::vector<char> buffer;
  while (from < to) {
    if (progress.cancelled.load()) return Step::Cancelled;
    // A paced copy takes 1 MiB steps instead of 8 MiB, so its sleeps come in smaller steps.
    const std::size_t chunk = copy.bytesPerSecond > 0 ? std::min<std::size_t>(kChunk, 1u << 20) : kChunk;
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(to - from, static_cast<off_t>(chunk)));
    ssize_t n = -1;
    if (kernel) {
      off_t inOffset = from, outOffset = from;
      n = ::copy_file_range(in, &inOffset, out, &outOffset, want, 0);
      if (n < 0 && errno != EINTR) {
        // These errors mean the kernel cannot copy between these two files; the rest of this range
        // then goes through the buffer. Any other error fails the copy.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return Step::Failed;
        kernel = false;
        continue;
      }
    } else {
      buffer.resize(want);
      n = ::pread(in, buffer.data(), want, from);
      if (n > 0 && !writeAll(out, buffer.data(), static_cast<std::size_t>(n), from)) return Step::Failed;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return Step::Failed;
    }
    // The copy keeps what it has, and copyContent's ftruncate later extends it to the size read at
    // the start.
    if (n == 0) break;  // the source shrank meanwhile
    from += n;
    progress.bytesDone += static_cast<std::uint64_t>(n);
    copy.pace(static_cast<std::uint64_t>(n));
  }
  return Step::Ok;
}

// The data of `in` into the empty `out`, holes left as holes.
Step copyContent(int in, int out, off_t size, Copy& copy) {
  CopyProgress& progress = copy.progress;
  // A reflink shares the source's blocks in one call; paced copies skip it so the pace applies,
  // and a failed reflink falls back to copying.
  if (size > 0 && copy.bytesPerSecond == 0 && ::ioctl(out, FICLONE, in) == 0) {
    progress.bytesDone += static_cast<std::uint64_t>(size);
    return Step::Ok;
  }
  off_t offset = 0;
  while (offset < size) {
    // Walks data and hole segments. Example: 10 MiB with data in [0,1) and [9,10) MiB copies 1
    // MiB, adds the 8 MiB hole to bytesDone unwritten, then copies the last 1 MiB.
    off_t data = ::lseek(in, offset, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    off_t hole = data < 0 ? size : ::lseek(in, data, SEEK_HOLE);
    // Another seek failure leaves data at offset and hole at size, so the rest is copied whole.
    if (data < 0) data = offset;  // no hole support: everything is data
    if (hole < 0) hole = size;
    hole = std::min(hole, size);
    progress.bytesDone += static_cast<std::uint64_t>(data - offset);
    if (const Step step = copyRange(in, out, data, hole, copy); step != Step::Ok) return step;
    offset = hole;
  }
  if (offset < size) progress.bytesDone += static_cast<std::uint64_t>(size - offset);
  // Setting the size makes a trailing hole real, since nothing was written there.
  return ::ftruncate(out, size) == 0 ? Step::Ok : Step::Failed;
}

bool keepTimes(int fd, const struct stat& info) {
  const timespec times[2] = {info.st_atim, info.st_mtim};
  return ::futimens(fd, times) == 0;
}

// One regular file into the fresh descriptor `out`, with the source's mode and times.
Step copyFileTo(const fs::path& source, int out, Copy& copy) {
  // O_NOFOLLOW fails the open if a link stands at the source path.
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (!in.valid() || ::fstat(in.get(), &info) != 0) return Step::Failed;
  copy.progress.setName(source.filename().string());
  if (const Step step = copyContent(in.get(), out, info.st_size, copy); step != Step::Ok) return step;
  // The mode is set after the content, so a read-only source mode cannot block the writing; 07777
  // keeps setuid, setgid and sticky bits.
  if (::fchmod(out, info.st_mode & 07777) != 0 || !keepTimes(out, info)) return Step::Failed;
  return Step::Ok;
}

// A tree inside the hidden temporary folder: no name in it is seen before the rename.
Step copyEntry(const fs::path& source, const fs::path& target, Copy& copy) {
  if (copy.progress.cancelled.load()) return Step::Cancelled;
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return Step::Failed;
  // A link is recreated with the same target text, not followed; its times are set on the link
  // itself.
  if (S_ISLNK(info.st_mode)) {
    std::error_code ec;
    const fs::path pointsTo = fs::read_symlink(source, ec);
    if (ec || ::symlink(pointsTo.c_str(), target.c_str()) != 0) return Step::Failed;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return Step::Ok;
  }
  if (S_ISREG(info.st_mode)) {
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) return Step::Failed;
    const Step step = copyFileTo(source, out.get(), copy);
    return out.close() && step == Step::Ok ? Step::Ok : (step == Step::Ok ? Step::Failed : step);
  }
  // Pipes, sockets, devices and other types are left out without failing the copy.
  if (!S_ISDIR(info.st_mode)) return Step::Ok;
  if (::mkdir(target.c_str(), 0700) != 0) return Step::Failed;
  return Step::Ok;
}

// Fills the folder `target` (made writable by us) from `source`, then gives it the source
// folder's mode and times: filling changes a folder's modification time.
Step copyFolderContent(const fs::path& source, const fs::path& target, Copy& copy) {
  std::error_code ec;
  // Depth first: each entry is created, and one that lstat shows is a folder, so not a link to
  // one, is filled right after.
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path to = target / it->path().filename();
    if (const Step step = copyEntry(it->path(), to, copy); step != Step::Ok) return step;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      if (const Step step = copyFolderContent(it->path(), to, copy); step != Step::Ok) return step;
  }
  if (ec) return Step::Failed;
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return Step::Failed;
  Fd dir(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Mode and times come last: a read-only mode would block filling, and each new entry changes the
  // folder's modification time.
  if (!dir.valid() || ::fchmod(dir.get(), info.st_mode & 07777) != 0 || !keepTimes(dir.get(), info))
    return Step::Failed;
  return Step::Ok;
}

CopyOutcome outcomeOf(Step step) {
  return step == Step::Cancelled ? CopyOutcome::Cancelled : CopyOutcome::Failed;
}

CopyOutcome placeTemporary(const fs::path& temporary, const fs::path& target) {
  if (renameNoReplace(temporary.string(), target.string())) {
    if (Fd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.valid())
      ::fsync(dir.get());
    return CopyOutcome::Copied;
  }
  // EEXIST means the name was taken during the copy; the caller then reports a taken name instead
  // of a failure.
  const bool taken = errno == EEXIST;
  std::error_code ignored;
  fs::remove_all(temporary, ignored);
  return taken ? CopyOutcome::TargetExists : CopyOutcome::Failed;
}

CopyOutcome copyFile(const fs::path& source, const fs::path& target, Copy& copy) {
  std::string pattern = temporaryPatternFor(target);
  Fd out(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!out.valid()) return CopyOutcome::Failed;
  const fs::path temporary = pattern;
  ActiveTemporary active(pattern);
  Step step = copyFileTo(source, out.get(), copy);
  // On disk before it takes the name: a crash after the rename must not leave a hollow file.
  if (step == Step::Ok && ::fsync(out.get()) != 0) step = Step::Failed;
  // A failed close counts as a failure; an earlier failure or cancel keeps its own outcome.
  if (!out.close() && step == Step::Ok) step = Step::Failed;
  if (step != Step::Ok) {
    ::unlink(temporary.c_str());
    return outcomeOf(step);
  }
  return placeTemporary(temporary, target);
}

CopyOutcome copyLink(const fs::path& source, const fs::path& target, Copy& copy) {
  std::string pattern = temporaryPatternFor(target);
  // A free temporary name: mkstemp makes a file, which the link then replaces.
  Fd reserved(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!reserved.valid()) return CopyOutcome::Failed;
  ActiveTemporary active(pattern);
  ::unlink(pattern.c_str());
  const Step step = copyEntry(source, pattern, copy);
  if (step != Step::Ok) {
    ::unlink(pattern.c_str());
    return outcomeOf(step);
  }
  return placeTemporary(pattern, target);
}

CopyOutcome copyTree(const fs::path& source, const fs::path& target, Copy& copy) {
  std::string pattern = temporaryPatternFor(target);
  // The whole tree is built inside this hidden folder and appears under the target name with one
  // rename.
  if (!::mkdtemp(pattern.data())) return CopyOutcome::Failed;
  const fs::path temporary = pattern;
  ActiveTemporary active(pattern);
  const Step step = copyFolderContent(source, temporary, copy);
  if (step != Step::Ok) {
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    return outcomeOf(step);
  }
  return placeTemporary(temporary, target);
}

}  // namespace

CopyOutcome copyIntoPlace(const fs::path& source, const fs::path& target, CopyProgress& progress,
                          std::uint64_t bytesPerSecond) {
  Copy copy{progress, bytesPerSecond};
  struct stat info {};
  // lstat makes a source link copy as a link. A broken link at the target also counts as taken,
  // and placeTemporary checks again at the rename.
  if (::lstat(source.c_str(), &info) != 0) return CopyOutcome::Failed;
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) return CopyOutcome::TargetExists;
  if (S_ISLNK(info.st_mode)) return copyLink(source, target, copy);
  if (S_ISDIR(info.st_mode)) return copyTree(source, target, copy);
  if (S_ISREG(info.st_mode)) return copyFile(source, target, copy);
  return CopyOutcome::Failed;
}

std::uint64_t bytesToCopy(const fs::path& source) {
  struct stat info {};
  // Regular files only, links even to files add nothing, as links are copied as links; unreadable
  // entries give a smaller total.
  if (::lstat(source.c_str(), &info) != 0) return 0;
  if (S_ISREG(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
  if (!S_ISDIR(info.st_mode)) return 0;
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) total += it->file_size(ec);
  return total;
}

std::size_t removeCopyLeftovers(const fs::path& folder) {
  std::vector<fs::path> leftovers;
  std::error_code ec;
  // Names are collected first, so removing does not disturb the listing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (isLeftoverTemporary(it->path().filename().string())) leftovers.push_back(it->path());
  std::size_t removed = 0;
  for (const fs::path& path : leftovers) {
    // Check and removal share the lock, so no copy registers or releases a name in between; the
    // count covers entries remove_all actually deleted.
    std::lock_guard lock(activeMutex());
    if (activeTemporaries().contains(path.lexically_normal().string())) continue;
    std::error_code ignored;
    if (fs::remove_all(path, ignored) > 0) ++removed;
  }
  return removed;
}

}  // namespace lz
