/*
 * Turns inotify events of one folder into an ordered list of distinct changed names, announced
 * through onChanges after a short gathering delay. A socket notifier runs readEvents when the
 * descriptor is readable. readEvents collects names and starts the single-shot timer, whose
 * timeout calls onChanges. The owner then calls takeChanges to take and reset what was gathered.
 */
#include "workspace/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace lz {
namespace {

// Long enough to gather a program's burst of writes, short enough to look immediate.
constexpr int kGatherMs = 60;
constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {
  m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_gather.setSingleShot(true);
  m_gather.setInterval(kGatherMs);
  connect(&m_gather, &QTimer::timeout, this, [this] {
    // If the changes were already taken before the timer fired, nothing is left and no call is
    // made.
    if (hasChanges() && onChanges) onChanges();
  });
  if (m_fd < 0) return;  // without inotify the list shows what was read
  m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

FolderWatch::~FolderWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

void FolderWatch::watch(const std::string& folder) {
  if (folder == m_folder) return;
  if (m_watch >= 0) ::inotify_rm_watch(m_fd, m_watch);
  m_watch = -1;
  m_folder = folder;
  m_order.clear();
  m_names.clear();
  m_everything = false;
  // IN_ONLYDIR makes the watch fail for a non-directory, which leaves m_watch at -1 so that no
  // event matches it.
  if (m_fd >= 0 && !folder.empty()) m_watch = ::inotify_add_watch(m_fd, folder.c_str(), kEvents);
}

std::vector<std::string> FolderWatch::takeChanges(bool& everything) {
  everything = m_everything;
  m_everything = false;
  m_names.clear();
  return std::exchange(m_order, {});
}

void FolderWatch::readEvents() {
  alignas(inotify_event) char buffer[16384];
  while (true) {
    const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    // The descriptor is non-blocking, so an empty queue ends the loop instead of waiting.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Each record is the fixed header followed by len bytes of name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) {
        m_everything = true;
        continue;
      }
      if (event->wd != m_watch) continue;  // a folder watched before
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        m_everything = true;
        continue;
      }
      if (event->len == 0 || event->name[0] == '.') continue;  // hidden names have no rows
      std::string name(event->name);
      if (m_names.insert(name).second) m_order.push_back(std::move(name));
    }
  }
  // The timer starts only when idle, so later events join the pending turn rather than delaying
  // it.
  if (hasChanges() && !m_gather.isActive()) m_gather.start();
}

}  // namespace lz
