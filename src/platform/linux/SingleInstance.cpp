#include "platform/linux/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>

#include "platform/RuntimeFolder.h"
#include "platform/linux/LocalSocketServer.h"

namespace lz {
namespace {

QString defaultRuntimeDir() {
  return QString::fromStdString(privateRuntimeFolder(runtimePlacesFromEnvironment(), getuid()).string());
}

}  // namespace

SingleInstance::SingleInstance(QString name, QString runtimeDir)
    : m_name(std::move(name)), m_dir(runtimeDir.isEmpty() ? defaultRuntimeDir() : std::move(runtimeDir)) {}

SingleInstance::~SingleInstance() {
  delete m_server;
  if (m_lockFd >= 0) close(m_lockFd);
}

bool SingleInstance::anotherInstanceRunning(const QStringList& message) {
  // Without a private folder nothing can be decided; like a failed marker, assume we are alone.
  if (m_dir.isEmpty()) return false;
  const QByteArray lockPath = QDir(m_dir).filePath(m_name + ".lock").toLocal8Bit();
  m_lockFd = open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Without a lock file nothing can be decided; like a failed marker, assume we are alone.
  if (m_lockFd < 0) return false;
  if (flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
    listen();
    return false;
  }
  close(m_lockFd);
  m_lockFd = -1;
  deliver(message);
  return true;
}

void SingleInstance::listen() {
  const QString path = QDir(m_dir).filePath(m_name + ".socket");
  // We hold the lock, so a socket file left there belongs to a copy that has ended.
  ::unlink(path.toLocal8Bit().constData());
  m_server = new LocalSocketServer([this](LocalConnection& client) {
    // A message may arrive in pieces: read it only once it is complete.
    QDataStream in(client.pending());
    in.startTransaction();
    QStringList message;
    in >> message;
    if (!in.commitTransaction()) return;
    client.close();
    emit messageReceived(message);
  });
  if (!m_server->listen(path)) {
    delete m_server;
    m_server = nullptr;
  }
}

bool SingleInstance::deliver(const QStringList& message) {
  const QString path = QDir(m_dir).filePath(m_name + ".socket");
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << message;
  // The first copy may still be starting up: give it a moment to listen.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 3000) {
    const int fd = connectToLocalSocket(path);
    if (fd >= 0) {
      LocalConnection connection(fd);
      const bool sent = connection.send(bytes);
      close(fd);
      return sent;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace lz

namespace lz {

bool sendToRunningInstance(const QString& name, const QStringList& message, const QString& runtimeDir) {
  const QString path = QDir(runtimeDir.isEmpty() ? defaultRuntimeDir() : runtimeDir).filePath(name + ".socket");
  const int fd = connectToLocalSocket(path);
  if (fd < 0) return false;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << message;
  LocalConnection connection(fd);
  const bool sent = connection.send(bytes);
  close(fd);
  return sent;
}

}  // namespace lz
