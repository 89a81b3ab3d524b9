#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "finder/FileIndex.h"
#include "finder/IndexWatcher.h"

namespace lz::finder {

// What one directory holds, as read by readDirectory().
struct DirectoryEntry {
  std::string name;
  std::uint8_t flags = 0;
  std::uint64_t size = 0;
  std::int64_t mtime = 0;
  dev_t device = 0;
};

// Lists a directory without following links ("." and ".." left out); false when it cannot be
// opened or read, which callers pass over silently. `withStat` false: names and kinds only (as
// the directory gives them), entries marked kStatPending. `device` gets the directory's own.
[[nodiscard]] bool readDirectory(const std::string& path, std::vector<DirectoryEntry>& entries, bool withStat = true,
                                 dev_t* device = nullptr);

// The walk's limits: roots to index, and mount points it must never enter below a root.
struct WalkScope {
  std::vector<std::string> roots;
  std::unordered_set<std::string> mountPoints;
};

// Every mounted local disk file system, each once (no pseudo, memory or network ones); every
// mount point of the table is a boundary, so no walk crosses into another mount.
WalkScope localDiskScope();
// One folder (tests, benchmarks and --root); mounts below it are still boundaries.
WalkScope folderScope(const std::string& root);

// Builds an index of a scope on worker threads. Directories that cannot be read are skipped,
// links are listed but never followed, and a walk stays on the device of its root.
// Two passes: build() reads names only (as fast as the directories can be listed), so the
// index can be searched at once; readStats() then adds every entry's size and time.
class IndexBuilder {
 public:
  IndexBuilder(WalkScope scope, const std::atomic<bool>& stop, int threads = 0);

  // Watches each folder before listing it, so a change during the walk is either in the
  // listing or waiting in `watcher` (applyChanges() then brings the new index up to date).
  // Folders at or below `preferred` (the home folder) are walked first, so they get the
  // watches when the budget does not reach every folder.
  void watchWhileWalking(IndexWatcher& watcher, std::string preferred);
  // Called on a worker with each folder's path before it is listed.
  void setBeforeListing(std::function<void(const std::string&)> hook) { m_beforeListing = std::move(hook); }

  // Entries found so far (for a progress display from another thread).
  std::size_t progress() const { return m_found.load(std::memory_order_relaxed); }

  // The index of names with its name order, or null when stopped.
  std::unique_ptr<FileIndex> build();
  // Sizes and times of the entries build() listed (by id), for FileIndex::applyStats; false
  // when stopped. Only reads `index`.
  [[nodiscard]] bool readStats(const FileIndex& index, std::vector<std::uint64_t>& sizes,
                               std::vector<std::uint32_t>& mtimes);

 private:
  WalkScope m_scope;
  const std::atomic<bool>& m_stop;
  int m_threads;
  std::atomic<std::size_t> m_found{0};
  struct Listing {
    std::uint32_t dir, first, count;  // a directory's entries are ids first .. first + count - 1
  };
  std::vector<Listing> m_listings;
  IndexWatcher* m_watcher = nullptr;
  std::string m_preferred;
  std::function<void(const std::string&)> m_beforeListing;
};

// Adds what lies below `dirId` (already in the index, at `path`) on the calling thread: used
// for folders that appear while the index is live. `onDirectory` sees each new directory.
void addSubtree(FileIndex& index, std::uint32_t dirId, const std::string& path, dev_t device,
                const std::unordered_set<std::string>& mountPoints,
                const std::function<void(std::uint32_t id, const std::string& path)>& onDirectory);

}  // namespace lz::finder
