#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace lz {
class LocalSocketServer;
}

namespace lz {

// One running copy per user session and name: the first start holds a lock and listens on a
// local socket in the user's runtime folder; a later start hands its message (for example its
// command-line arguments) to the first copy and ends.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `name` names the lock and the socket. `runtimeDir` empty: the folder privateRuntimeFolder
  // chooses ($XDG_RUNTIME_DIR, else a checked private folder).
  explicit SingleInstance(QString name, QString runtimeDir = {});
  ~SingleInstance() override;

  // True when another copy runs; `message` has then been delivered to it (when it answered).
  bool anotherInstanceRunning(const QStringList& message);

 signals:
  void messageReceived(const QStringList& message);

 private:
  bool deliver(const QStringList& message);
  void listen();

  QString m_name;
  QString m_dir;
  int m_lockFd = -1;
  LocalSocketServer* m_server = nullptr;
};

}  // namespace lz

namespace lz {

// Hands `message` to the running copy called `name` (as a later start of it would), without
// starting one and without waiting for one to come up. False when no copy listens.
bool sendToRunningInstance(const QString& name, const QStringList& message, const QString& runtimeDir = {});

}  // namespace lz
