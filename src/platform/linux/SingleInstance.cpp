#include "platform/linux/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace lz {
namespace {

QString defaultRuntimeDir() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  const QString fallback = QStringLiteral("/tmp/lanzhou-toolbox-%1").arg(getuid());
  mkdir(fallback.toLocal8Bit().constData(), 0700);
  return fallback;
}

}  // namespace

SingleInstance::SingleInstance(QString name, QString runtimeDir)
    : m_name(std::move(name)), m_dir(runtimeDir.isEmpty() ? defaultRuntimeDir() : std::move(runtimeDir)) {}

SingleInstance::~SingleInstance() {
  if (m_server) m_server->close();
  if (m_lockFd >= 0) close(m_lockFd);
}

bool SingleInstance::anotherInstanceRunning(const QStringList& message) {
  const QByteArray lockPath = QDir(m_dir).filePath(m_name + ".lock").toLocal8Bit();
  m_lockFd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
  QLocalServer::removeServer(path);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(path)) return;
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      auto* stream = new QDataStream(client);
      connect(client, &QObject::destroyed, [stream] { delete stream; });
      connect(client, &QLocalSocket::readyRead, this, [this, client, stream] {
        // A message may arrive in pieces: read it only once it is complete.
        stream->startTransaction();
        QStringList message;
        *stream >> message;
        if (!stream->commitTransaction()) return;
        emit messageReceived(message);
        client->disconnectFromServer();
      });
    }
  });
}

bool SingleInstance::deliver(const QStringList& message) {
  const QString path = QDir(m_dir).filePath(m_name + ".socket");
  // The first copy may still be starting up: give it a moment to listen.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 3000) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(500)) {
      QByteArray bytes;
      QDataStream out(&bytes, QIODevice::WriteOnly);
      out << message;
      socket.write(bytes);
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace lz
