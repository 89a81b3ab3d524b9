#include "finder/IndexWatcher.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <unordered_map>

#include "finder/IndexBuilder.h"
#include "platform/TextTools.h"

namespace lz::finder {
namespace {

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                     IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

}  // namespace

bool worthWatching(std::string_view path) {
  return !path.ends_with("/.cache") && path.find("/.cache/") == std::string_view::npos;
}

IndexWatcher::IndexWatcher() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_budget(defaultWatchBudget()) {}

IndexWatcher::~IndexWatcher() {
  if (m_fd >= 0) ::close(m_fd);
}

std::size_t defaultWatchBudget() {
  std::size_t limit = 8192;
  std::ifstream file("/proc/sys/fs/inotify/max_user_watches");
  file >> limit;
  // The watches are shared by all of the user's programs (file managers, editors, sync
  // tools, the panel's own folder tabs): take a quarter, never more.
  return std::max<std::size_t>(limit / 4, 256);
}

bool IndexWatcher::watch(std::uint32_t dirId, const std::string& path) {
  if (m_fd < 0 || m_full) return false;
  if (m_count >= m_budget) {
    m_full = true;
    return false;
  }
  const int wd = inotify_add_watch(m_fd, path.c_str(), kWatchMask);
  if (wd < 0) {
    if (errno == ENOSPC) m_full = true;
    return false;
  }
  if (static_cast<std::size_t>(wd) >= m_dirOfWatch.size()) m_dirOfWatch.resize(wd + 1024, kNoParent);
  if (m_dirOfWatch[wd] == kNoParent) ++m_count;
  m_dirOfWatch[wd] = dirId;  // the same folder seen again (moved) keeps its descriptor
  return true;
}

void IndexWatcher::drain() {
  readKernel(m_backlog, m_backlogOverflow);
}

void IndexWatcher::readChanges(std::vector<Change>& out, bool& overflow) {
  out.insert(out.end(), std::make_move_iterator(m_backlog.begin()), std::make_move_iterator(m_backlog.end()));
  m_backlog.clear();
  overflow |= m_backlogOverflow;
  m_backlogOverflow = false;
  readKernel(out, overflow);
}

void IndexWatcher::readKernel(std::vector<Change>& out, bool& overflow) {
  if (m_fd < 0) return;
  alignas(inotify_event) char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    if (got <= 0) return;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        overflow = true;
        continue;
      }
      if (event->wd < 0 || static_cast<std::size_t>(event->wd) >= m_dirOfWatch.size()) continue;
      const std::uint32_t dir = m_dirOfWatch[event->wd];
      if (dir == kNoParent) continue;
      if (event->mask & IN_IGNORED) {
        m_dirOfWatch[event->wd] = kNoParent;
        --m_count;
        m_full = false;
        continue;
      }
      if (event->len == 0) continue;
      out.push_back({dir, std::string(event->name), event->mask});
    }
  }
}

bool applyChanges(FileIndex& index, const std::vector<IndexWatcher::Change>& changes, IndexWatcher& watcher,
                  const std::unordered_set<std::string>& mountPoints) {
  if (changes.empty()) return false;
  const auto firstNew = static_cast<std::uint32_t>(index.size());
  // The current children of the folders concerned, found in one pass.
  std::unordered_map<std::uint32_t, std::unordered_map<std::string, std::uint32_t>> children;
  for (const auto& change : changes) children[change.dir];
  for (std::uint32_t id = 0; id < index.size(); ++id) {
    if (index.isDeleted(id) || index.parent(id) == kNoParent) continue;
    auto it = children.find(index.parent(id));
    if (it != children.end()) it->second[std::string(index.name(id))] = id;
  }

  bool changed = false, deleted = false;
  for (const auto& change : changes) {
    if (index.isDeleted(change.dir)) continue;
    auto& kids = children[change.dir];
    auto found = kids.find(change.name);
    const auto forget = [&] {
      if (found == kids.end()) return;
      index.markDeleted(found->second);
      kids.erase(found);
      found = kids.end();
      changed = deleted = true;
    };
    if (change.mask & (IN_DELETE | IN_MOVED_FROM)) {
      forget();
      continue;
    }
    const std::string path = joinPath(index.fullPath(change.dir), change.name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      forget();  // gone again before we looked
      continue;
    }
    const bool isDirectory = S_ISDIR(st.st_mode);
    const std::uint64_t size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    const bool arrived = change.mask & (IN_CREATE | IN_MOVED_TO);
    // A file reported as new that the index already holds was listed by a walk after it
    // appeared (the report waited while the walk went on): only its details can be newer. A
    // folder that arrives is walked again, since it may be another folder under the same name.
    if (found != kids.end() && index.isDirectory(found->second) == isDirectory && !(arrived && isDirectory)) {
      index.setStat(found->second, size, st.st_mtim.tv_sec);
      changed = true;
      continue;
    }
    forget();  // replaced by what arrived under its name
    const std::uint32_t id = index.add(change.dir, change.name, isDirectory ? kDirectory : 0, size, st.st_mtim.tv_sec);
    kids[change.name] = id;
    changed = true;
    if (isDirectory && !mountPoints.count(path)) {
      // Unwatched (the budget is used up), a new folder is still in the index until the next walk.
      (void)watcher.watch(id, path);
      addSubtree(index, id, path, st.st_dev, mountPoints,
                 [&watcher](std::uint32_t sub, const std::string& subPath) { (void)watcher.watch(sub, subPath); });
    }
  }
  if (deleted) index.propagateDeletions();
  if (changed) index.updateNameOrder(firstNew);
  return changed;
}

}  // namespace lz::finder
