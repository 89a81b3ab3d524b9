#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace lz {

// One running copy per user session: the first start holds a lock and listens on a local
// socket in the user's runtime folder; a later start asks it to show its window and ends.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `runtimeDir` empty: $XDG_RUNTIME_DIR, else a private folder under /tmp.
  explicit SingleInstance(QString runtimeDir = {});
  ~SingleInstance() override;

  // True when another copy runs; it has then been asked to show its window.
  bool anotherInstanceRunning();

 signals:
  void showRequested();

 private:
  bool notifyRunningInstance();
  void listen();

  QString m_dir;
  int m_lockFd = -1;
  QLocalServer* m_server = nullptr;
};

}  // namespace lz
