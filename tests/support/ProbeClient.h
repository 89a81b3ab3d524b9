#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lz::testing {

// The client side of the programs' test port (WidgetProbe): one request line in, one reply
// line out, "ok" or "error" and then tab-separated key=value fields.

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  Point centre() const { return {x + w / 2, y + h / 2}; }
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool empty() const { return w <= 0 || h <= 0; }
  bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

// One reply of the probe: "ok"/"error" and its key=value fields in order.
class ProbeReply {
 public:
  static ProbeReply parse(const std::string& line);
  bool ok() const { return m_ok; }
  const std::string& line() const { return m_line; }
  bool has(const std::string& key) const;
  std::string get(const std::string& key) const;  // first field of that key; "" when missing
  int number(const std::string& key, int fallback = -1) const;
  bool flag(const std::string& key) const { return get(key) == "1"; }
  Rect rect() const;
  // The records of a list reply: each starts at a field named `key` and runs to the next one.
  std::vector<ProbeReply> records(const std::string& key) const;

 private:
  bool m_ok = false;
  std::string m_line;
  std::vector<std::pair<std::string, std::string>> m_fields;
};

// Sends `request` to the port at `socket` and waits up to `timeoutMs` for the reply. A port
// that is not there or does not answer gives an "error" reply whose message says so.
ProbeReply askProbe(const std::filesystem::path& socket, const std::string& request, int timeoutMs = 10000);

}  // namespace lz::testing
