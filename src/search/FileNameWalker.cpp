#include "search/FileNameWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "search/MountTable.h"

namespace lz {
namespace {

// Deeper than this, a directory is closed once it is listed and its subdirectories are opened
// by full path, so a pathologically deep tree cannot run out of descriptors.
constexpr int kMaxHeldDirectories = 128;

// Listed directories whose matches have not been passed on yet; helpers wait beyond this so a
// slow sink cannot make the walk hold a whole disk's names.
constexpr std::size_t kMaxListedAhead = 4096;

// glibc's dirent64 has the layout of the kernel's getdents64 records.
// One getdents64 call reads a typical directory whole; a second one only confirms its end.
constexpr std::size_t kListingBufferBytes = 64 * 1024;

// A getdents64 record: 19 bytes of header, a name of up to 255 bytes and its NUL, 8-aligned.
constexpr std::size_t kLongestRecord = 280;

// File systems whose getdents64 fills the buffer as long as entries remain, so a read that
// leaves room for the longest record has reached the end and the call that would return 0 can
// be saved (a system call costs more than listing a small directory). Others, such as FUSE,
// may return a part and are read until 0. A walk stays on its root's file system.
bool fillsWholeBuffer(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
      return true;
  }
  return false;
}

constexpr int kOpenDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

unsigned char typeOf(int dirFd, const char* name, unsigned char type) {
  if (type != DT_UNKNOWN) return type;
  // Some file systems do not fill d_type; ask without following a link.
  struct stat st {};
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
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

// A listed directory kept open until each of its subdirectories has been opened relative to it.
struct DirectoryHandle {
  int fd;
  std::atomic<std::size_t> unopenedChildren;
};

void release(DirectoryHandle*& handle) {
  if (handle && handle->unopenedChildren.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    close(handle->fd);
    delete handle;
  }
  handle = nullptr;
}

enum class NodeState { Queued, Listing, Listed };

struct Node {
  std::string path;  // always ends with "/"
  std::size_t nameOffset = 0;
  int depth = 0;
  DirectoryHandle* parent = nullptr;  // until this directory is opened
  std::atomic<NodeState> state{NodeState::Queued};
  std::string matches;  // names separated by NUL bytes, in listing order
  std::vector<std::unique_ptr<Node>> children;

  ~Node() { release(parent); }
  const char* name() const { return path.c_str() + nameOffset; }
};

}  // namespace

FileNameWalker::FileNameWalker(std::string_view text, const std::atomic<bool>& stop, MatchSink sink)
    : m_text(text), m_stop(stop), m_sink(std::move(sink)) {
  const unsigned processors = std::thread::hardware_concurrency();
  m_helperThreads = std::min(3u, processors > 1 ? processors - 1 : 0u);
}

namespace {

// The shared state of one walk: directories waiting to be listed (newest first, so listing
// follows the order matches are passed on) and the helpers listing them.
class Walk {
 public:
  Walk(const std::string& text, const std::unordered_set<std::string>& mountPoints, const std::atomic<bool>& stop)
      : m_text(text), m_mountPoints(mountPoints), m_stop(stop) {}

  ~Walk() {
    {
      std::lock_guard lock(m_mutex);
      m_finished = true;
    }
    m_changed.notify_all();
    for (auto& helper : m_helpers) helper.join();
  }

  bool openRoot(Node& root) {
    const int fd = open(root.path.c_str(), kOpenDirectoryFlags);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
      close(fd);
      return false;
    }
    m_device = st.st_dev;
    m_shortReadIsEnd = fillsWholeBuffer(fd);
    collectBoundaries(root.path);
    listOpened(root, fd);
    root.state = NodeState::Listed;
    return true;
  }

  void startHelpers(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      try {
        m_helpers.emplace_back([this] { helpLoop(); });
      } catch (const std::system_error&) {
        break;  // fewer threads only make the walk slower
      }
    }
  }

  // Queues a listed directory's subdirectories, the first one on top.
  void queueChildren(Node& node) {
    if (node.children.empty()) return;
    {
      std::lock_guard lock(m_mutex);
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) m_queue.push_back(it->get());
    }
    m_changed.notify_all();
  }

  // Waits until `node` is listed, listing it here when no helper has taken it yet and listing
  // others ahead while a helper has it (a busy machine may not run that helper for a while).
  // False when the stop flag was seen first.
  bool awaitListed(Node& node) {
    if (node.state.load(std::memory_order_acquire) == NodeState::Listed) return true;
    std::unique_lock lock(m_mutex);
    for (;;) {
      const NodeState state = node.state.load(std::memory_order_relaxed);
      if (state == NodeState::Listed) return true;
      if (stopped()) return false;
      Node* next = nullptr;
      if (state == NodeState::Queued) {
        const auto queued = std::find(m_queue.rbegin(), m_queue.rend(), &node);
        if (queued != m_queue.rend()) m_queue.erase(std::next(queued).base());
        next = &node;
      } else if (canListAhead()) {
        next = m_queue.back();
        m_queue.pop_back();
      } else {
        m_changed.wait(lock);
        continue;
      }
      next->state = NodeState::Listing;
      lock.unlock();
      listQueued(*next, m_ownBuffer);
      finishListing(*next);
      lock.lock();
    }
  }

  // A listed directory's matches have been passed on.
  void passedOn() {
    std::size_t ahead;
    {
      std::lock_guard lock(m_mutex);
      ahead = --m_listedAhead;
    }
    if (ahead == kMaxListedAhead / 2) m_changed.notify_all();
  }

 private:
  bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
  bool canListAhead() const { return !m_queue.empty() && m_listedAhead < kMaxListedAhead; }

  void helpLoop() {
    std::vector<char> buffer;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock,
                     [&] { return m_finished || stopped() || (!m_queue.empty() && m_listedAhead < kMaxListedAhead); });
      if (m_finished || stopped()) return;
      Node* node = m_queue.back();
      m_queue.pop_back();
      node->state = NodeState::Listing;
      lock.unlock();
      listQueued(*node, buffer);
      finishListing(*node);
      lock.lock();
    }
  }

  void finishListing(Node& node) {
    {
      std::lock_guard lock(m_mutex);
      ++m_listedAhead;
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) m_queue.push_back(it->get());
      // Last: the caller's thread reads a listed node without the lock.
      node.state.store(NodeState::Listed, std::memory_order_release);
    }
    m_changed.notify_all();
  }

  // Every mount point below the root, spelled as the walk spells paths, from the caller's list
  // and the mount table. With the table known, a directory is another file system exactly when
  // it is one of these, so no directory needs a stat of its own, and a mount point is not even
  // opened (which would wake an automounter).
  void collectBoundaries(const std::string& rootPath) {
    for (const auto& mountPoint : m_mountPoints) m_boundaries.insert(mountPoint);
    char* resolved = realpath(rootPath.c_str(), nullptr);
    if (!resolved) return;
    const std::string canonical = resolved;
    free(resolved);
    const std::vector<MountEntry> mounts = readMountTable();
    if (mounts.empty()) return;
    m_checkDevices = false;
    const std::string prefix = canonical == "/" ? canonical : canonical + "/";
    for (const auto& mount : mounts) {
      if (mount.mountPoint.size() > prefix.size() && mount.mountPoint.starts_with(prefix))
        m_boundaries.insert(rootPath + mount.mountPoint.substr(prefix.size()));
    }
  }

  bool isBoundary(const Node& node) const {
    return !m_boundaries.empty() &&
           m_boundaries.find(std::string_view(node.path).substr(0, node.path.size() - 1)) != m_boundaries.end();
  }

  void listQueued(Node& node, std::vector<char>& buffer) {
    if (isBoundary(node)) {
      release(node.parent);
      return;
    }
    const int fd = node.parent && node.depth <= kMaxHeldDirectories
                       ? openat(node.parent->fd, node.name(), kOpenDirectoryFlags)
                       : open(node.path.c_str(), kOpenDirectoryFlags);
    release(node.parent);
    if (fd < 0) return;
    struct stat st {};
    if (m_checkDevices && (fstat(fd, &st) != 0 || st.st_dev != m_device)) {
      close(fd);
      return;
    }
    if (buffer.empty()) buffer.resize(kListingBufferBytes);
    listOpened(node, fd, buffer);
  }

  void listOpened(Node& node, int fd) { listOpened(node, fd, m_ownBuffer); }

  void listOpened(Node& node, int fd, std::vector<char>& buffer) {
    if (buffer.empty()) buffer.resize(kListingBufferBytes);
    for (;;) {
      const long read = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
      if (read <= 0) break;
      for (long offset = 0; offset < read;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
        offset += entry->d_reclen;
        const char* name = entry->d_name;
        if (isDotOrDotDot(name)) continue;
        const unsigned char type = typeOf(fd, name, entry->d_type);
        if (type == DT_DIR) {
          if (name[0] != '.') addChild(node, name);
          continue;
        }
        const std::size_t length = strlen(name);
        if (type == DT_UNKNOWN || !memmem(name, length, m_text.data(), m_text.size())) continue;
        if (type == DT_LNK && linksToDirectory(fd, name)) continue;
        node.matches.append(name, length + 1);
      }
      if (m_shortReadIsEnd && static_cast<std::size_t>(read) + kLongestRecord <= buffer.size()) break;
    }
    if (node.children.empty() || node.depth >= kMaxHeldDirectories) {
      close(fd);
      return;
    }
    auto* handle = new DirectoryHandle{fd, node.children.size()};
    for (auto& child : node.children) child->parent = handle;
  }

  static void addChild(Node& node, const char* name) {
    auto child = std::make_unique<Node>();
    child->path.reserve(node.path.size() + strlen(name) + 1);
    child->path.append(node.path).append(name).push_back('/');
    child->nameOffset = node.path.size();
    child->depth = node.depth + 1;
    node.children.push_back(std::move(child));
  }

  const std::string& m_text;
  const std::unordered_set<std::string>& m_mountPoints;
  const std::atomic<bool>& m_stop;
  dev_t m_device = 0;
  bool m_shortReadIsEnd = false;
  bool m_checkDevices = true;  // until the mount table is known
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> m_boundaries;
  std::vector<char> m_ownBuffer;  // the caller's thread

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Node*> m_queue;
  std::size_t m_listedAhead = 0;
  bool m_finished = false;
  std::vector<std::thread> m_helpers;
};

}  // namespace

void FileNameWalker::walk(const std::string& root) {
  auto rootNode = std::make_unique<Node>();
  rootNode->path = root;
  if (rootNode->path.empty() || rootNode->path.back() != '/') rootNode->path += '/';

  // Nodes still to pass on, the next one last. Declared before the walk so that helpers have
  // stopped before any node goes away.
  std::vector<std::unique_ptr<Node>> pending;
  Walk walk(m_text, m_mountPoints, m_stop);
  if (!walk.openRoot(*rootNode)) return;
  if (!rootNode->children.empty()) walk.startHelpers(m_helperThreads);
  walk.queueChildren(*rootNode);
  pending.push_back(std::move(rootNode));

  std::string path;
  const auto stopped = [this] { return m_stop.load(std::memory_order_relaxed); };
  while (!pending.empty()) {
    if (stopped() || !walk.awaitListed(*pending.back())) return;
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    if (node->depth > 0) walk.passedOn();
    // Helpers may be listing the subdirectories: they stay alive until the walk has ended.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(std::move(*it));
    if (m_directoryHook) m_directoryHook();
    for (std::size_t at = 0; at < node->matches.size();) {
      if (stopped()) return;
      const char* name = node->matches.c_str() + at;
      const std::size_t length = strlen(name);
      path.assign(node->path).append(name, length);
      m_sink(path);
      at += length + 1;
    }
  }
}

}  // namespace lz
