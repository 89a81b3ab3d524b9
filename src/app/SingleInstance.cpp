#include "app/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace lz {
namespace {

constexpr const char* kLockName = "lanzhou-toolbox.lock";
constexpr const char* kSocketName = "lanzhou-toolbox.socket";
constexpr const char* kShowCommand = "show\n";

QString defaultRuntimeDir() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime;
  const QString fallback = QStringLiteral("/tmp/lanzhou-toolbox-%1").arg(getuid());
  mkdir(fallback.toLocal8Bit().constData(), 0700);
  return fallback;
}

}  // namespace

SingleInstance::SingleInstance(QString runtimeDir)
    : m_dir(runtimeDir.isEmpty() ? defaultRuntimeDir() : std::move(runtimeDir)) {}

SingleInstance::~SingleInstance() {
  if (m_server) m_server->close();
  if (m_lockFd >= 0) close(m_lockFd);
}

bool SingleInstance::anotherInstanceRunning() {
  const QByteArray lockPath = QDir(m_dir).filePath(kLockName).toLocal8Bit();
  m_lockFd = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file nothing can be decided; like a failed marker, assume we are alone.
  if (m_lockFd < 0) return false;
  if (flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
    listen();
    return false;
  }
  close(m_lockFd);
  m_lockFd = -1;
  notifyRunningInstance();
  return true;
}

void SingleInstance::listen() {
  const QString path = QDir(m_dir).filePath(kSocketName);
  // We hold the lock, so a socket file left there belongs to a copy that has ended.
  QLocalServer::removeServer(path);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(path)) return;
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (client->readAll().contains("show")) emit showRequested();
      });
    }
  });
}

bool SingleInstance::notifyRunningInstance() {
  const QString path = QDir(m_dir).filePath(kSocketName);
  // The first copy may still be starting up: give it a moment to listen.
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 3000) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(500)) {
      socket.write(kShowCommand);
      const bool sent = socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return sent;
    }
    QThread::msleep(100);
  }
  return false;
}

}  // namespace lz
