/*
 * Client for the probe's Unix socket. exchange connects, sends one line and collects bytes until a
 * newline or the deadline. askProbe turns every failure into "error\tmessage=…", so every outcome
 * goes through ProbeReply::parse. parse splits on tabs into a status and key=value fields. has,
 * get and number search the fields in order, and the first match wins.
 */
#include "support/ProbeClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

namespace lz::testing {
namespace {

// Turns \t, \n and \r back into their characters. Any other escaped character stands for itself,
// so "\\\\" gives "\\". A lone backslash at the end is kept.
std::string unescape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// The reply line, or why there is none.
std::pair<bool, std::string> exchange(const std::filesystem::path& socketPath, const std::string& request,
                                      int timeoutMs) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {false, "no socket"};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most size-1 characters, so sun_path stays NUL-terminated from the zeroed address.
  socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return {false, "the probe does not answer"};
  }
  const std::string line = request + "\n";
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. A failed send shows up as no reply.
  send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[8192];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (reply.find('\n') == std::string::npos) {
    // The time left is worked out again on each pass, so all the polls together wait at most
    // timeoutMs.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  const auto end = reply.find('\n');
  if (end == std::string::npos) return {false, "no reply to " + request};
  // Anything after the first newline is dropped.
  return {true, reply.substr(0, end)};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

ProbeReply ProbeReply::parse(const std::string& line) {
  ProbeReply reply;
  reply.m_line = line;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    const std::size_t at = line.find('\t', start);
    // For example, "ok\tx=3\tw=10" gives the parts "ok", "x=3" and "w=10".
    const std::string part = line.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (first) {
      reply.m_ok = part == "ok";
      first = false;
    } else if (const auto eq = part.find('='); eq != std::string::npos) {
      reply.m_fields.emplace_back(part.substr(0, eq), unescape(part.substr(eq + 1)));
    }
    if (at == std::string::npos) return reply;
    start = at + 1;
  }
}

bool ProbeReply::has(const std::string& key) const {
  for (const auto& [k, v] : m_fields)
    if (k == key) return true;
  return false;
}

std::string ProbeReply::get(const std::string& key) const {
  for (const auto& [k, v] : m_fields)
    if (k == key) return v;
  return {};
}

int ProbeReply::number(const std::string& key, int fallback) const {
  const std::string value = get(key);
  if (value.empty()) return fallback;
  try {
    // std::stoi reads leading digits, so "12px" gives 12. Text that is not a number, or is out of
    // range, throws and gives the fallback.
    return std::stoi(value);
  } catch (...) {
    return fallback;
  }
}

Rect ProbeReply::rect() const {
  return {number("x", 0), number("y", 0), number("w", 0), number("h", 0)};
}

// For example, with key "id", the fields id=1, n=a, id=2, n=b give two records. Fields before the
// first "id" belong to none.
std::vector<ProbeReply> ProbeReply::records(const std::string& key) const {
  std::vector<ProbeReply> out;
  for (const auto& field : m_fields) {
    if (field.first == key) {
      out.emplace_back();
      out.back().m_ok = m_ok;
    }
    if (!out.empty()) out.back().m_fields.push_back(field);
  }
  return out;
}

ProbeReply askProbe(const std::filesystem::path& socket, const std::string& request, int timeoutMs) {
  const auto [answered, text] = exchange(socket, request, timeoutMs);
  // For example, a timeout gives an error reply whose message is "no reply to " followed by the
  // request.
  return ProbeReply::parse(answered ? text : "error\tmessage=" + text);
}

}  // namespace lz::testing
