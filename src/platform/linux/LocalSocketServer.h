#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace lz {

// One client of a LocalSocketServer: the bytes it sent that nobody has taken yet, and a way
// to answer it.
class LocalConnection {
 public:
  explicit LocalConnection(int fd) : m_fd(fd) {}
  // Bytes received and not yet consumed; a handler removes from the front what it has used.
  QByteArray& pending() { return m_pending; }
  // Writes all of `bytes` (answers are short; a client that stops reading for seconds is
  // dropped). False when the client is gone.
  bool send(const QByteArray& bytes);
  // Ends the connection once the handler returns.
  void close() { m_closing = true; }
  bool closing() const { return m_closing; }
  int fd() const { return m_fd; }

 private:
  int m_fd;
  QByteArray m_pending;
  bool m_closing = false;
};

// A Unix domain stream socket listening on the event loop, for short exchanges with other
// programs of the same user. It adds no library to the program beyond Qt Core.
class LocalSocketServer : public QObject {
 public:
  // Called whenever a client's bytes arrive (with everything it sent so far and not consumed).
  using Handler = std::function<void(LocalConnection& connection)>;

  explicit LocalSocketServer(Handler handler, QObject* parent = nullptr);
  ~LocalSocketServer() override;

  // Listens on `path`, readable and writable by this user only. False when the path exists
  // already (another program's socket is left alone) or the socket cannot be made.
  bool listen(const QString& path);

 private:
  struct Client {
    std::unique_ptr<LocalConnection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
  };
  void accept();
  void read(int fd);
  void drop(int fd);

  Handler m_handler;
  int m_fd = -1;
  QByteArray m_path;
  QSocketNotifier* m_notifier = nullptr;
  std::map<int, Client> m_clients;
};

// Connects to a LocalSocketServer at `path`; -1 when nobody listens there or the listening
// program runs as another user.
int connectToLocalSocket(const QString& path);

}  // namespace lz
