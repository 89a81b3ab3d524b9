/*
 * Reads the kernel's memory, network and processor status texts through SystemInfo and turns them
 * into the monitor's figures. The parsers take the text apart line by line with forEachLine and
 * leadingNumbers and keep no state. The sample functions feed them and keep the previous counters,
 * idle time and chosen interface in MonitorState, so each network and processor figure is a
 * difference from the sample before.
 */
#include "monitor/MonitorSampling.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <utility>

#include "platform/SystemInfo.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

// Calls `visit` with each line of `text`, without its line break.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    // A last line without a line break is still visited. A text ending in a break gives no empty
    // last line.
    std::size_t end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Whitespace-separated unsigned numbers from the start of `text`; stops at the first field
// that is not a number.
std::vector<std::uint64_t> leadingNumbers(std::string_view text) {
  std::vector<std::uint64_t> numbers;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (true) {
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r')) ++at;
    if (at == end) break;
    std::uint64_t value = 0;
    auto [next, error] = std::from_chars(at, end, value);
    // A field such as "kB", a number glued to other characters such as "12ab", or a number too
    // large for 64 bits ends the list; " 123 kB" gives {123}.
    if (error != std::errc{} || (next < end && *next != ' ' && *next != '\t' && *next != '\r')) break;
    numbers.push_back(value);
    at = next;
  }
  return numbers;
}

// The value of a "Key:  123 kB" line of meminfo in kilobytes.
std::optional<std::uint64_t> memInfoKilobytes(std::string_view line, std::string_view key) {
  // starts_with rules out lines such as "SwapCached", and the colon required right after the key
  // rules out longer keys that begin with it.
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') return std::nullopt;
  auto numbers = leadingNumbers(line.substr(key.size() + 1));
  if (numbers.empty()) return std::nullopt;
  return numbers.front();
}

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Leading carriage returns are kept and trailing ones dropped; a text of only blanks gives an
  // empty view.
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

MemoryStatus parseMemInfo(std::string_view text) {
  std::optional<std::uint64_t> total, available, free, buffers, cached;
  const std::pair<std::string_view, std::optional<std::uint64_t>*> wanted[] = {{"MemTotal", &total},
                                                                               {"MemAvailable", &available},
                                                                               {"MemFree", &free},
                                                                               {"Buffers", &buffers},
                                                                               {"Cached", &cached}};
  forEachLine(text, [&](std::string_view line) {
    // Every line is tried against all five keys; a key repeated later in the text overwrites the
    // earlier value.
    for (auto [key, value] : wanted)
      if (auto kilobytes = memInfoKilobytes(line, key)) *value = kilobytes;
  });
  // Without MemAvailable, available is free + buffers + cached, and a missing buffers or cached
  // line counts as 0.
  if (!available && free) available = *free + buffers.value_or(0) + cached.value_or(0);

  MemoryStatus status;
  if (!total || *total == 0 || !available) return status;
  // Available is capped at the total, so the load never goes below 0.
  std::uint64_t availableKb = std::min(*available, *total);
  status.totalPhysical = *total * 1024;
  status.availablePhysical = availableKb * 1024;
  // Integer division rounds the available share down, so the load rounds up: total 3000 and
  // available 1000 give 100 - 33 = 67.
  status.memoryLoad = static_cast<int>(100 - availableKb * 100 / *total);
  return status;
}

std::vector<NetInterfaceCounters> parseNetDev(std::string_view text) {
  // Receive bytes are the first figure after the name, transmit bytes the ninth.
  constexpr std::size_t kSentColumn = 8;
  std::vector<NetInterfaceCounters> rows;
  forEachLine(text, [&](std::string_view line) {
    // The header lines of net/dev have no colon and are skipped here.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view name = trimmed(line.substr(0, colon));
    auto numbers = leadingNumbers(line.substr(colon + 1));
    // At least nine figures are needed for the sent column to exist.
    if (name.empty() || numbers.size() <= kSentColumn) return;
    rows.push_back({std::string(name), numbers[0], numbers[kSentColumn]});
  });
  return rows;
}

std::optional<CpuTimes> parseProcStat(std::string_view text) {
  constexpr std::size_t kIdleColumn = 3, kIoWaitColumn = 4;
  std::optional<CpuTimes> times;
  int processors = 0;
  forEachLine(text, [&](std::string_view line) {
    if (!line.starts_with("cpu")) return;
    std::string_view rest = line.substr(3);
    // Per-processor lines ("cpu0", "cpu1", ...) are only counted; the aggregate "cpu" line
    // supplies the times.
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
      ++processors;
      return;
    }
    auto numbers = leadingNumbers(rest);
    // Only the first aggregate line counts, and one with fewer than four figures is ignored.
    if (times || numbers.size() <= kIdleColumn) return;
    // The I/O wait column is optional and counts as 0 when absent.
    std::uint64_t ioWait = numbers.size() > kIoWaitColumn ? numbers[kIoWaitColumn] : 0;
    times = CpuTimes{numbers[kIdleColumn] + ioWait, 0};
  });
  // processorCount is at least 1 even without per-processor lines, so nextCpuLoad can divide by
  // it.
  if (times) times->processorCount = std::max(processors, 1);
  return times;
}

std::string parseDefaultRouteInterface(std::string_view text) {
  constexpr std::uint64_t kRouteUp = 0x1;
  std::string chosen;
  std::uint64_t bestMetric = 0;
  bool header = true;
  forEachLine(text, [&](std::string_view line) {
    // The first line is the column header.
    if (std::exchange(header, false)) return;
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; numbers in hexadecimal
    // except the counts and the metric.
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t start = line.find_first_not_of(" \t\r", at);
      if (start == std::string_view::npos) break;
      const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
      fields.push_back(line.substr(start, end - start));
      at = end;
    }
    if (fields.size() < 8) return;
    auto number = [](std::string_view field, int base) -> std::optional<std::uint64_t> {
      std::uint64_t value = 0;
      auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, base);
      if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
      return value;
    };
    const auto destination = number(fields[1], 16), flags = number(fields[3], 16), metric = number(fields[6], 10),
               mask = number(fields[7], 16);
    // A route with fewer than eight fields, or with a field that does not parse in its base, is
    // skipped.
    if (!destination || !flags || !metric || !mask) return;
    if (*destination != 0 || *mask != 0 || !(*flags & kRouteUp)) return;
    // Strict less-than keeps the first of several default routes with equal metric.
    if (chosen.empty() || *metric < bestMetric) {
      chosen = std::string(fields[0]);
      bestMetric = *metric;
    }
  });
  return chosen;
}

bool isVirtualInterface(std::string_view name) {
  return name == "lo" || name.starts_with("docker") || name.starts_with("br-") || name.starts_with("veth") ||
         name.starts_with("virbr");
}

const NetInterfaceCounters* chooseInterface(std::span<const NetInterfaceCounters> rows,
                                            std::string_view defaultRouteInterface) {
  // The default route's interface is taken whatever its counters are.
  if (!defaultRouteInterface.empty())
    for (const auto& row : rows)
      if (row.name == defaultRouteInterface) return &row;
  // Physical interfaces first, then virtual bridges, loopback last.
  auto rank = [](const NetInterfaceCounters& row) {
    return row.name == "lo" ? 2 : isVirtualInterface(row.name) ? 1 : 0;
  };
  const NetInterfaceCounters* chosen = nullptr;
  for (const auto& row : rows) {
    // Failing that, interfaces with either counter below 2 are skipped.
    if (row.receivedBytes < 2 || row.sentBytes < 2) continue;
    // A lower rank wins. Within a rank the larger byte sum wins, and on a tie the earlier row
    // stays.
    if (!chosen || rank(row) < rank(*chosen) ||
        (rank(row) == rank(*chosen) && row.receivedBytes + row.sentBytes > chosen->receivedBytes + chosen->sentBytes))
      chosen = &row;
  }
  return chosen;
}

std::string speedText(double kilobytes) {
  constexpr const char* kUnits[] = {"K/s", "M/s", "G/s", "T/s"};
  constexpr std::size_t kLastUnit = std::size(kUnits) - 1;
  // Negative input is shown as 0.0.
  double value = std::max(kilobytes, 0.0);
  std::size_t unit = 0;
  // Rounded first, so that 999.96 K/s is written as 1.0M/s and never as 1000.0K/s.
  while (unit < kLastUnit && roundHalfAwayFromZero(value, 1) >= 1000) {
    // Units go up in steps of 1024, so 1536 gives "1.5M/s". T/s is the last unit however large the
    // value.
    value /= 1024;
    ++unit;
  }
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, roundHalfAwayFromZero(value, 1), std::chars_format::fixed, 1);
  // A figure too long for the buffer is shown as 0.0K/s.
  if (error != std::errc{}) return std::string("0.0") + kUnits[0];
  return std::string(buffer, end) + kUnits[unit];
}

std::string nextSpeedText(std::uint64_t& previous, std::uint64_t counter) {
  // A first sample (previous 0) or a counter that went back starts from the current value and
  // gives 0.0. Otherwise, previous 10240 and counter 15360 give 5120 bytes, "5.0K/s".
  if (previous == 0 || counter < previous) previous = counter;
  double kilobytes = static_cast<double>(counter - previous) / 1024.0;
  previous = counter;
  return speedText(kilobytes);
}

int nextCpuLoad(MonitorState& state, double idleTime, double systemTime, int processorCount) {
  double idleDelta = idleTime - state.previousIdleTime;
  double timeDelta = systemTime - state.previousSystemTime;
  // The new values are stored before the early return, so the next delta always starts from this
  // sample.
  state.previousIdleTime = idleTime;
  state.previousSystemTime = systemTime;
  if (timeDelta == 0 || processorCount < 1) return state.cpuLoad;

  // Idle time is summed over all processors while system time is one clock, hence the division.
  // Idle delta 6e6, time delta 1e7 and 4 processors give 100 - 60 / 4 = 85.
  double load = 100 - idleDelta / timeDelta * 100 / processorCount;
  long long rounded = truncateToInteger(load + 0.5);
  // The + 0.5 before truncateToInteger rounds halves up; results below 1 show as 1 and above 100
  // as 100.
  state.cpuLoad = static_cast<int>(std::clamp<long long>(rounded, 1, 100));
  return state.cpuLoad;
}

MemoryStatus sampleMemory(SystemInfo& system) {
  auto text = system.readProcFile("meminfo");
  // An unreadable file gives a default MemoryStatus.
  return text ? parseMemInfo(*text) : MemoryStatus{};
}

NetSpeedTexts sampleNetCounters(MonitorState& state, SystemInfo& system) {
  auto text = system.readProcFile("net/dev");
  std::vector<NetInterfaceCounters> rows = text ? parseNetDev(*text) : std::vector<NetInterfaceCounters>{};

  auto routeText = system.readProcFile("net/route");
  // An unreadable route file gives no default route, so the choice falls back to the busiest
  // qualifying interface.
  const std::string routed = routeText ? parseDefaultRouteInterface(*routeText) : std::string{};

  auto named = [&](std::string_view name) -> const NetInterfaceCounters* {
    if (name.empty()) return nullptr;
    auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.name == name; });
    return found == rows.end() ? nullptr : &*found;
  };
  const NetInterfaceCounters* row = named(state.interfaceName);
  // The default route moved (a cable pulled, another network joined): follow it.
  if (const NetInterfaceCounters* viaRoute = named(routed); viaRoute && viaRoute != row) row = nullptr;
  if (!row) {
    row = chooseInterface(rows, routed);
    state.interfaceName = row ? row->name : std::string{};
    // The previous counters are reset to 0, so the first figure of a newly chosen interface is 0.0
    // and not a difference between two interfaces' counters.
    state.previousReceivedBytes = 0;
    state.previousSentBytes = 0;
  }
  // With no qualifying interface both figures are 0.0K/s and interfaceName is empty, so the next
  // sample chooses again.
  if (!row) return {speedText(0), speedText(0)};
  // Sent comes first, matching the field order of NetSpeedTexts.
  return {nextSpeedText(state.previousSentBytes, row->sentBytes),
          nextSpeedText(state.previousReceivedBytes, row->receivedBytes)};
}

int sampleCpuLoad(MonitorState& state, SystemInfo& system) {
  auto text = system.readProcFile("stat");
  std::optional<CpuTimes> times = text ? parseProcStat(*text) : std::nullopt;
  long ticksPerSecond = system.clockTicksPerSecond();
  // The early return comes before nextCpuLoad, so the previous times in state stay untouched.
  if (!times || ticksPerSecond <= 0) return -1;
  // Ticks are converted to 100-ns units: at 100 ticks per second, one tick is 1e5 units.
  double idleTime = static_cast<double>(times->idleTicks) * (1e7 / static_cast<double>(ticksPerSecond));
  return nextCpuLoad(state, idleTime, static_cast<double>(system.systemTime100ns()), times->processorCount);
}

}  // namespace lz
