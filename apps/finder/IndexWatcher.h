#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "finder/FileIndex.h"

namespace lz::finder {

// inotify watches on the index's directories, so files that appear, move or go away show up
// in the index within a moment. The kernel limits watches per user; what is over the budget
// stays current through the periodic rescan.
class IndexWatcher {
 public:
  struct Change {
    std::uint32_t dir;  // index id of the watched directory
    std::string name;
    std::uint32_t mask;
  };

  IndexWatcher();
  ~IndexWatcher();
  IndexWatcher(const IndexWatcher&) = delete;
  IndexWatcher& operator=(const IndexWatcher&) = delete;

  int fd() const { return m_fd; }
  std::size_t watchCount() const { return m_count; }
  bool full() const { return m_full; }

  // False when the directory cannot be watched (the budget or the kernel's limit is used up).
  [[nodiscard]] bool watch(std::uint32_t dirId, const std::string& path);
  // Watches the index's directories, those at or below `preferred` (the home folder) first,
  // until `budget` watches are in place.
  void watchIndex(const FileIndex& index, const std::string& preferred, std::size_t budget);
  // What the kernel reported since the last call (without waiting); `overflow` when it had to
  // drop reports, so only a rescan brings the index back in line.
  void readChanges(std::vector<Change>& out, bool& overflow);

 private:
  int m_fd = -1;
  std::size_t m_count = 0;
  std::size_t m_budget = 0;
  bool m_full = false;
  std::vector<std::uint32_t> m_dirOfWatch;  // by watch descriptor
};

// Watches the system allows this program: the per-user limit less a share left for others.
std::size_t defaultWatchBudget();

// Brings the index in line with reported changes: new files and folders are added (folders
// with everything below them, and watched), deleted or moved-away ones marked deleted,
// changed ones get their new size and time. True when the index changed.
bool applyChanges(FileIndex& index, const std::vector<IndexWatcher::Change>& changes, IndexWatcher& watcher,
                  const std::unordered_set<std::string>& mountPoints);

}  // namespace lz::finder
