/*
 * Serves short exchanges over a Unix domain stream socket on the Qt event loop. listen binds a
 * non-blocking socket under a tight umask, and its notifier calls accept, which admits only peers
 * running as this user and gives each a LocalConnection and a notifier of its own. read drains
 * what arrived into the connection's pending bytes, calls the handler, then drops the client if it
 * hung up or asked to close. Clients are kept in a map keyed by file descriptor;
 * connectToLocalSocket is the client side, with the same user check.
 */
#include "platform/linux/LocalSocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace lz {

namespace {

// How long send waits, each time the socket is full, for the client to take bytes.
constexpr int kSendPatienceMs = 5000;

bool socketAddress(const QByteArray& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  return true;
}

// The process at the other end of a connected socket runs as this user.
bool peerIsThisUser(int fd) {
  // SO_PEERCRED gives the peer's credentials from when it connected; a failed or short answer
  // counts as another user.
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

// Sends without blocking and polls for room when the socket is full. A poll that times out or any
// other error marks the connection closing, so read drops it after the handler returns.
// MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
bool LocalConnection::send(const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(m_fd, bytes.constData() + sent, static_cast<std::size_t>(bytes.size() - sent),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pollfd p{m_fd, POLLOUT, 0};
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ::poll(&p, 1, kSendPatienceMs) > 0) continue;
    m_closing = true;
    return false;
  }
  return true;
}

LocalSocketServer::LocalSocketServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

LocalSocketServer::~LocalSocketServer() {
  for (auto& [fd, client] : m_clients) {
    client.notifier.reset();
    ::close(fd);
  }
  if (m_fd >= 0) {
    delete m_notifier;
    ::close(m_fd);
    ::unlink(m_path.constData());
  }
}

bool LocalSocketServer::listen(const QString& path) {
  const QByteArray encoded = path.toLocal8Bit();
  sockaddr_un address{};
  if (m_fd >= 0 || !socketAddress(encoded, address)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // Made with no access for others from the start, not narrowed after the bind.
  const mode_t previous = ::umask(0177);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(previous);
  if (!bound || ::listen(fd, 16) != 0) {
    if (bound) ::unlink(encoded.constData());
    ::close(fd);
    return false;
  }
  m_fd = fd;
  m_path = encoded;
  m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, [this] { accept(); });
  return true;
}

void LocalSocketServer::accept() {
  for (;;) {
    // Accepts until accept4 fails, as it does on the non-blocking socket when no connection waits,
    // so one notification takes every queued client.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Only programs of this user may talk to us, whatever the socket file's mode says.
    if (!peerIsThisUser(fd)) {
      ::close(fd);
      continue;
    }
    Client client;
    client.connection = std::make_unique<LocalConnection>(fd);
    client.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(client.notifier.get(), &QSocketNotifier::activated, this, [this, fd] { read(fd); });
    m_clients.emplace(fd, std::move(client));
  }
}

void LocalSocketServer::read(int fd) {
  const auto found = m_clients.find(fd);
  if (found == m_clients.end()) return;
  LocalConnection& connection = *found->second.connection;
  bool ended = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      connection.pending().append(buffer, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  // The handler runs once per wake with all unconsumed bytes, even when the peer has hung up, so a
  // last request is still answered before the drop.
  if (!connection.pending().isEmpty()) m_handler(connection);
  if (ended || connection.closing()) drop(fd);
}

void LocalSocketServer::drop(int fd) {
  const auto found = m_clients.find(fd);
  if (found == m_clients.end()) return;
  found->second.notifier->setEnabled(false);
  // The notifier may be the one whose signal is running: it goes when the event loop is back.
  found->second.notifier.release()->deleteLater();
  m_clients.erase(found);
  ::close(fd);
}

int connectToLocalSocket(const QString& path) {
  sockaddr_un address{};
  if (!socketAddress(path.toLocal8Bit(), address)) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A socket that another user listens on is no program of ours: nothing is said to it.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !peerIsThisUser(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace lz
