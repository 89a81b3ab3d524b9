#include "search/FileNameWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace lz {
namespace {

// Deeper than this, a directory is closed before its subdirectories are walked and they are
// opened by full path, so a pathologically deep tree cannot run out of descriptors.
constexpr int kMaxHeldDirectories = 128;

constexpr int kOpenDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

unsigned char typeOf(int dirFd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  // Some file systems do not fill d_type; ask without following a link.
  struct stat st {};
  if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
  if (S_ISDIR(st.st_mode)) return DT_DIR;
  if (S_ISLNK(st.st_mode)) return DT_LNK;
  return DT_REG;
}

bool linksToDirectory(int dirFd, const char* name) {
  struct stat st {};
  return fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

FileNameWalker::FileNameWalker(std::string_view text, const std::atomic<bool>& stop, MatchSink sink)
    : m_text(text), m_stop(stop), m_sink(std::move(sink)) {}

void FileNameWalker::walk(const std::string& root) {
  m_path = root;
  if (m_path.empty() || m_path.back() != '/') m_path += '/';
  const int fd = open(m_path.c_str(), kOpenDirectoryFlags);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  m_device = st.st_dev;
  walkDirectory(fd, 0);
}

bool FileNameWalker::isMountPointBelowRoot() const {
  if (m_mountPoints.empty()) return false;
  return m_mountPoints.count(m_path.substr(0, m_path.size() - 1)) != 0;
}

void FileNameWalker::walkDirectory(int fd, int depth) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  if (m_directoryHook) m_directoryHook();
  const int dirFd = ::dirfd(dir);
  std::vector<std::string> subdirectories;
  bool stopSeen = false;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (isDotOrDotDot(name)) continue;
    const unsigned char type = typeOf(dirFd, *entry);
    if (type == DT_DIR) {
      if (name[0] != '.') subdirectories.emplace_back(name);
      continue;
    }
    if (type == DT_UNKNOWN || !memmem(name, strlen(name), m_text.data(), m_text.size())) continue;
    if (type == DT_LNK && linksToDirectory(dirFd, name)) continue;
    if (stopped()) {
      stopSeen = true;
      break;
    }
    const std::size_t length = m_path.size();
    m_path += name;
    m_sink(m_path);
    m_path.resize(length);
  }

  const bool holdDirectory = depth < kMaxHeldDirectories;
  if (!holdDirectory || stopSeen) {
    closedir(dir);
    dir = nullptr;
  }
  for (const auto& name : subdirectories) {
    if (stopSeen || stopped()) break;
    const std::size_t length = m_path.size();
    m_path += name;
    m_path += '/';
    const int child =
        holdDirectory ? openat(dirFd, name.c_str(), kOpenDirectoryFlags) : open(m_path.c_str(), kOpenDirectoryFlags);
    struct stat st {};
    if (child >= 0 && fstat(child, &st) == 0 && st.st_dev == m_device && !isMountPointBelowRoot())
      walkDirectory(child, depth + 1);
    else if (child >= 0)
      close(child);
    m_path.resize(length);
  }
  if (dir) closedir(dir);
}

}  // namespace lz
