#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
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

  void setBudget(std::size_t budget) { m_budget = std::min(m_budget, budget); }

  // False when the directory cannot be watched (the budget or the kernel's limit is used up).
  [[nodiscard]] bool watch(std::uint32_t dirId, const std::string& path);
  // Moves what the kernel reported so far into the watcher's own backlog: a long walk calls
  // it now and then, so the kernel's bounded queue cannot overflow before the index is live.
  void drain();
  // What was reported since the last call (the backlog first, without waiting); `overflow`
  // when the kernel had to drop reports, so only a rescan brings the index back in line.
  void readChanges(std::vector<Change>& out, bool& overflow);

 private:
  void readKernel(std::vector<Change>& out, bool& overflow);

  int m_fd = -1;
  std::size_t m_count = 0;
  std::size_t m_budget = 0;
  bool m_full = false;
  std::vector<std::uint32_t> m_dirOfWatch;  // by watch descriptor
  std::vector<Change> m_backlog;
  bool m_backlogOverflow = false;
};

// Caches change all day and nobody looks for their files: watching them would only keep the
// index busy. The periodic rescan still lists them.
bool worthWatching(std::string_view path);

// Watches the system allows this program: the per-user limit less a share left for others.
std::size_t defaultWatchBudget();

// Brings the index in line with reported changes: new files and folders are added (folders
// with everything below them, and watched), deleted or moved-away ones marked deleted,
// changed ones get their new size and time. True when the index changed.
bool applyChanges(FileIndex& index, const std::vector<IndexWatcher::Change>& changes, IndexWatcher& watcher,
                  const std::unordered_set<std::string>& mountPoints);

}  // namespace lz::finder
