/*
 * Walks directory trees into a FileIndex. readDirectory lists one folder, the scope helpers pick
 * the roots and the mount points that stop a walk, and IndexBuilder::build spreads the walk over
 * worker threads that share two task stacks under one mutex. build records each folder's run of
 * consecutive ids in m_listings, and readStats reads those runs back to fetch sizes and times one
 * folder at a time, so it only has data after a build on the same builder. addSubtree repeats the
 * walk on the calling thread for folders that appear in a live index.
 */
#include "finder/IndexBuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "search/MountTable.h"

namespace lz::finder {
namespace {

// Reads name[2] only when name[1] is '.', so a one-character name is never read past its
// terminator.
bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Joins with exactly one slash: "/" and "etc" give "/etc", "/home" and "a" give "/home/a", and an
// empty folder gives "/a".
std::string childPath(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + name.size() + 1);
  path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The size > 1 test keeps a lone "/", so "/mnt//" becomes "/mnt" and "/" stays "/"; this matches
// childPath results, which never end in a slash.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::unordered_set<std::string> allMountPoints() {
  std::unordered_set<std::string> points;
  for (const auto& entry : readMountTable()) points.insert(withoutTrailingSlash(entry.mountPoint));
  return points;
}

// A folder waiting to be listed, with the device its walk must stay on.
struct Task {
  std::uint32_t id;
  std::string path;
  dev_t device;
};

// `path` is `folder` or lies below it.
bool atOrBelow(std::string_view path, std::string_view folder) {
  // "/home/a" against "/home" is true because path[5] is '/'; "/homer" against "/home" is false.
  return path.starts_with(folder) &&
         (path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/');
}

}  // namespace

bool readDirectory(const std::string& path, std::vector<DirectoryEntry>& entries, bool withStat, dev_t* device) {
  // O_NOFOLLOW makes a link at `path` fail to open instead of being followed.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (device) {
    struct stat own {};
    if (::fstat(fd, &own) != 0) {
      ::close(fd);
      return false;
    }
    *device = own.st_dev;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (isDotOrDotDot(entry->d_name)) continue;
    DirectoryEntry item;
    item.name = entry->d_name;
    // Fast pass: size, mtime and device stay 0 and are left to readStats; a DT_UNKNOWN entry falls
    // through to fstatat so its kind is still known.
    if (!withStat && entry->d_type != DT_UNKNOWN) {
      item.flags = (entry->d_type == DT_DIR ? kDirectory : 0) | kStatPending;
      entries.push_back(std::move(item));
      continue;
    }
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) item.flags = kDirectory;
      if (S_ISREG(st.st_mode)) item.size = static_cast<std::uint64_t>(st.st_size);
      item.mtime = st.st_mtim.tv_sec;
      item.device = st.st_dev;
    } else if (entry->d_type == DT_DIR) {
      continue;  // vanished or unreachable: nothing could be walked below it anyway
    }
    entries.push_back(std::move(item));
  }
  ::closedir(dir);
  return true;
}

WalkScope localDiskScope() {
  WalkScope scope;
  const auto mounts = readMountTable();
  scope.roots = localDiskMountPoints(mounts);
  for (const auto& entry : mounts) scope.mountPoints.insert(withoutTrailingSlash(entry.mountPoint));
  return scope;
}

WalkScope folderScope(const std::string& root) {
  WalkScope scope;
  scope.roots.push_back(withoutTrailingSlash(root));
  scope.mountPoints = allMountPoints();
  return scope;
}

IndexBuilder::IndexBuilder(WalkScope scope, const std::atomic<bool>& stop, int threads)
    : m_scope(std::move(scope)), m_stop(stop), m_threads(threads) {
  if (m_threads <= 0) {
    // Directory reads wait on the disk more than on the processor: a few more threads than
    // cores keep the queue of requests full on a cold cache.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 1 core gives 2 threads, 3 cores give 6, and 16 cores give 8.
    m_threads = std::clamp(cores * 2, 2, 8);
  }
}

void IndexBuilder::watchWhileWalking(IndexWatcher& watcher, std::string preferred) {
  m_watcher = &watcher;
  m_preferred = std::move(preferred);
}

std::unique_ptr<FileIndex> IndexBuilder::build() {
  auto index = std::make_unique<FileIndex>();
  m_listings.clear();
  std::mutex mutex;
  std::condition_variable wake;
  // Folders on the way to or below the preferred one, and the others, walked once the first
  // are done (each as a stack: depth first keeps the queue short).
  std::vector<Task> queue, later;
  // activeFirst counts tasks taken from `queue`; `later` is held back while it is above zero,
  // since a first task can still add more first folders.
  int active = 0, activeFirst = 0;
  std::size_t listed = 0;
  const std::unordered_set<std::string> rootSet(m_scope.roots.begin(), m_scope.roots.end());
  // With no watcher or no preferred folder, everything is first and `later` stays empty; ancestors
  // of the preferred folder also count as first, so the walk can reach it.
  const auto first = [this](const std::string& path) {
    return !m_watcher || m_preferred.empty() || atOrBelow(path, m_preferred) || atOrBelow(m_preferred, path);
  };

  for (const auto& root : m_scope.roots) {
    struct stat st {};
    // A root that cannot be stat'ed or is not a directory is dropped; its st_dev becomes the
    // device for every task below it.
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const std::uint32_t id = index->add(kNoParent, root, kDirectory | kRoot, 0, st.st_mtim.tv_sec);
    (first(root) ? queue : later).push_back({id, root, st.st_dev});
  }
  m_found = index->size();

  auto worker = [&] {
    std::vector<DirectoryEntry> entries;
    std::vector<std::string> paths;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock,
                [&] { return !queue.empty() || (!later.empty() && activeFirst == 0) || active == 0 || m_stop.load(); });
      const bool takeLater = queue.empty() && !later.empty() && activeFirst == 0;
      if (m_stop.load() || (queue.empty() && !takeLater)) {
        // Passes the exit on, so every other waiting worker also returns.
        wake.notify_all();
        return;
      }
      std::vector<Task>& from = takeLater ? later : queue;
      Task task = std::move(from.back());
      from.pop_back();
      ++active;
      if (!takeLater) ++activeFirst;
      // Watched before it is listed: what changes from here on is reported.
      if (m_watcher && worthWatching(task.path)) {
        (void)m_watcher->watch(task.id, task.path);  // over the budget: kept current by rescans
        // Draining every 64 watches moves kernel events into the watcher's backlog during a long
        // walk.
        if (++listed % 64 == 0) m_watcher->drain();
      }
      // The hook and the directory read run unlocked, so the threads list folders in parallel.
      lock.unlock();
      if (m_beforeListing) m_beforeListing(task.path);

      entries.clear();
      dev_t device = 0;
      // A folder on another device is a mount point that the mount table did not name: it is
      // listed by its parent but not entered.
      if (!readDirectory(task.path, entries, false, &device) || device != task.device) entries.clear();
      paths.resize(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].flags & kDirectory) paths[i] = childPath(task.path, entries[i].name);

      lock.lock();
      // Every entry added in this locked block gets a consecutive id from firstId on, which is why
      // one Listing describes a folder's entries.
      const auto firstId = static_cast<std::uint32_t>(index->size());
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const DirectoryEntry& entry = entries[i];
        // For example, root "/home" found while listing root "/" is skipped here, so it is not
        // indexed twice.
        if ((entry.flags & kDirectory) && rootSet.count(paths[i])) continue;  // walked as its own root
        const std::uint32_t id = index->add(task.id, entry.name, entry.flags, entry.size, entry.mtime);
        // A mount point is indexed as an entry but never queued, so its contents are not walked.
        if ((entry.flags & kDirectory) && !m_scope.mountPoints.count(paths[i]))
          (first(paths[i]) ? queue : later).push_back({id, std::move(paths[i]), task.device});
      }
      const auto count = static_cast<std::uint32_t>(index->size() - firstId);
      if (count > 0) m_listings.push_back({task.id, firstId, count});
      m_found.store(index->size(), std::memory_order_relaxed);
      --active;
      if (!takeLater) --activeFirst;
      // Each finished task wakes the others, so they re-check for work and for the end of the
      // walk.
      wake.notify_all();
    }
  };

  std::vector<std::thread> threads;
  for (int i = 0; i < m_threads; ++i) threads.emplace_back(worker);
  for (auto& thread : threads) thread.join();
  // A stopped walk's partial index is dropped.
  if (m_stop.load()) return nullptr;
  if (m_watcher) m_watcher->drain();
  index->shrinkToFit();
  index->sortByName();
  return index;
}

bool IndexBuilder::readStats(const FileIndex& index, std::vector<std::uint64_t>& sizes,
                             std::vector<std::uint32_t>& mtimes) {
  // Entries that no listing covers, such as roots, and those whose fstatat fails keep 0.
  sizes.assign(index.size(), 0);
  mtimes.assign(index.size(), 0);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    std::string path;
    // The atomic counter hands each listing to exactly one thread.
    for (std::size_t at = next++; at < m_listings.size() && !m_stop.load(); at = next++) {
      const Listing& listing = m_listings[at];
      path.clear();
      // A Listing holds only ids, so the folder's path is rebuilt from the index.
      index.appendPath(listing.dir, path);
      const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      std::string name;
      for (std::uint32_t id = listing.first; id < listing.first + listing.count; ++id) {
        name.assign(index.name(id));
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        sizes[id] = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
        // Negative times become 0, and times beyond 32 bits become 0xFFFFFFFF.
        mtimes[id] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(st.st_mtim.tv_sec, 0, 0xFFFFFFFFll));
      }
      ::close(fd);
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < m_threads; ++i) threads.emplace_back(worker);
  for (auto& thread : threads) thread.join();
  return !m_stop.load();
}

void addSubtree(FileIndex& index, std::uint32_t dirId, const std::string& path, dev_t device,
                const std::unordered_set<std::string>& mountPoints,
                const std::function<void(std::uint32_t id, const std::string& path)>& onDirectory) {
  // The folder at `dirId` itself is only listed; onDirectory sees just the directories found below
  // it.
  std::vector<Task> stack{{dirId, path, device}};
  std::vector<DirectoryEntry> entries;
  while (!stack.empty()) {
    Task task = std::move(stack.back());
    stack.pop_back();
    entries.clear();
    (void)readDirectory(task.path, entries);  // an unreadable folder adds nothing, silently
    for (const auto& entry : entries) {
      const std::uint32_t id = index.add(task.id, entry.name, entry.flags, entry.size, entry.mtime);
      if (!(entry.flags & kDirectory)) continue;
      std::string sub = childPath(task.path, entry.name);
      // readDirectory ran with stats here, so entry.device is known and a folder on another device
      // is indexed but not entered.
      if (entry.device != task.device || mountPoints.count(sub)) continue;
      onDirectory(id, sub);
      stack.push_back({id, std::move(sub), entry.device});
    }
  }
}

}  // namespace lz::finder
