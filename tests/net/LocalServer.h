/*
 * Shared test helpers. TempDir owns a fresh folder and removes it recursively when destroyed, and
 * writeFile and readFile move whole files as bytes. LocalServer spawns python3 local_server.py,
 * reads one "PORTS http https socks" line from its stdout, and terminates the process when
 * destroyed. Because the server's root and .tls folder live inside a TempDir, that TempDir must
 * outlive the server.
 */
#pragma once

// Test helpers shared by the network, tools and updater tests: a private temporary folder
// and the loopback web server of local_server.py.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;

namespace lz::test {

class TempDir {
 public:
  TempDir() { m_path = lz::test::makeTempFolder("lz-test"); }
  ~TempDir() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  // Missing parent folders are created first, so nested test paths can be written directly.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Serves `root` under /files/ on 127.0.0.1 (see local_server.py). Every port is 0 when the
// server could not be started; httpsPort is 0 when there is no openssl tool to make the
// throw-away CA.
class LocalServer {
 public:
  // The pipe is close-on-exec, but the dup2 onto stdout gives the child a copy that survives exec.
  // If pipe2 fails, every port stays 0.
  explicit LocalServer(const std::filesystem::path& root) : m_tlsDir(root / ".tls") {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string script = std::string(LZ_SOURCE_DIR) + "/tests/net/local_server.py";
    std::vector<std::string> args = {"python3", script, "--root", root.string(), "--tls-dir", m_tlsDir.string()};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // On a failed spawn m_pid is reset to 0, so the destructor skips kill. readPorts then sees end
    // of file once the write end is closed.
    if (posix_spawnp(&m_pid, "python3", &actions, nullptr, argv.data(), environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end; otherwise read would never see end of file if the child
    // exits without printing.
    close(out[1]);
    readPorts(out[0]);
    close(out[0]);
  }
  ~LocalServer() {
    if (m_pid <= 0) return;
    // The child is reaped with waitpid after SIGTERM so no zombie is left.
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // https is not required here; tests needing it check tlsReady.
  bool ready() const { return httpPort > 0 && socksPort > 0; }
  bool tlsReady() const { return httpsPort > 0; }
  std::string http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(httpPort) + path; }
  std::string https(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(httpsPort) + path; }
  std::string caFile() const { return (m_tlsDir / "ca.pem").string(); }

  int httpPort = 0;
  int httpsPort = 0;
  int socksPort = 0;

 private:
  // Reads until a newline arrives, a 20-second poll wait passes with no data, or read reports end
  // of file or an error. For example, "PORTS 41000 41001 41002\n" sets the three ports in that
  // order; any other first word zeroes them all.
  void readPorts(int fd) {
    std::string line;
    pollfd waiting{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&waiting, 1, 20'000) > 0) {
      char buffer[128];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream words(line);
    std::string tag;
    words >> tag >> httpPort >> httpsPort >> socksPort;
    if (tag != "PORTS") httpPort = httpsPort = socksPort = 0;
  }

  std::filesystem::path m_tlsDir;
  pid_t m_pid = 0;
};

// A loopback port where nothing listens (bound, then closed again).
inline int closedPort() {
  // Binding to port 0 lets the kernel pick a free loopback port. getsockname reads it back, and
  // after close nothing listens on it.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace lz::test
