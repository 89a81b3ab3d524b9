#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class QSocketNotifier;

namespace lz {

// Watches one folder through inotify and reports the names of the files that came, went or
// changed in it, gathered over a short while so a burst of changes is handled in one turn.
class FolderWatch final : public QObject {
 public:
  explicit FolderWatch(QObject* parent = nullptr);
  ~FolderWatch() override;

  // Watches `folder` instead of the one before; an empty path watches nothing.
  void watch(const std::string& folder);
  const std::string& folder() const { return m_folder; }

  // Called on the event loop once changes have gathered.
  std::function<void()> onChanges;
  // The names changed since the last call (raw bytes, hidden names left out). `everything`
  // is set when the kernel lost track or the folder itself went: the folder is to be read anew.
  std::vector<std::string> takeChanges(bool& everything);
  bool hasChanges() const { return m_everything || !m_names.empty(); }

 private:
  void readEvents();

  int m_fd = -1;
  int m_watch = -1;
  std::string m_folder;
  QSocketNotifier* m_notifier = nullptr;
  QTimer m_gather;
  std::vector<std::string> m_order;
  std::unordered_set<std::string> m_names;
  bool m_everything = false;
};

}  // namespace lz
