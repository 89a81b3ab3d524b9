#include "monitor/MonitorSampling.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/SystemInfo.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

// Calls `visit` with each line of `text`, without its line break.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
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
    if (error != std::errc{} || (next < end && *next != ' ' && *next != '\t' && *next != '\r')) break;
    numbers.push_back(value);
    at = next;
  }
  return numbers;
}

// The value of a "Key:  123 kB" line of meminfo in kilobytes.
std::optional<std::uint64_t> memInfoKilobytes(std::string_view line, std::string_view key) {
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') return std::nullopt;
  auto numbers = leadingNumbers(line.substr(key.size() + 1));
  if (numbers.empty()) return std::nullopt;
  return numbers.front();
}

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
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
    for (auto [key, value] : wanted)
      if (auto kilobytes = memInfoKilobytes(line, key)) *value = kilobytes;
  });
  if (!available && free) available = *free + buffers.value_or(0) + cached.value_or(0);

  MemoryStatus status;
  if (!total || *total == 0 || !available) return status;
  std::uint64_t availableKb = std::min(*available, *total);
  status.totalPhysical = *total * 1024;
  status.availablePhysical = availableKb * 1024;
  status.memoryLoad = static_cast<int>(100 - availableKb * 100 / *total);
  return status;
}

std::vector<NetInterfaceCounters> parseNetDev(std::string_view text) {
  // Receive bytes are the first figure after the name, transmit bytes the ninth.
  constexpr std::size_t kSentColumn = 8;
  std::vector<NetInterfaceCounters> rows;
  forEachLine(text, [&](std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    std::string_view name = trimmed(line.substr(0, colon));
    auto numbers = leadingNumbers(line.substr(colon + 1));
    if (name.empty() || numbers.size() <= kSentColumn) return;
    rows.push_back({std::string(name), 0, numbers[0], numbers[kSentColumn]});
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
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
      ++processors;
      return;
    }
    auto numbers = leadingNumbers(rest);
    if (times || numbers.size() <= kIdleColumn) return;
    std::uint64_t ioWait = numbers.size() > kIoWaitColumn ? numbers[kIoWaitColumn] : 0;
    times = CpuTimes{numbers[kIdleColumn] + ioWait, 0};
  });
  if (times) times->processorCount = std::max(processors, 1);
  return times;
}

const NetInterfaceCounters* chooseInterface(std::span<const NetInterfaceCounters> rows) {
  const NetInterfaceCounters* chosen = nullptr;
  for (const auto& row : rows) {
    if (row.receivedBytes < 2 || row.sentBytes < 2) continue;
    if (!chosen || row.index >= chosen->index) chosen = &row;
  }
  return chosen;
}

std::string speedText(double kilobytes) {
  char buffer[64];
  double rounded = roundHalfAwayFromZero(kilobytes, 1);
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 1);
  if (error != std::errc{}) return "0.0";
  return std::string(buffer, end);
}

std::string nextSpeedText(std::uint64_t& previous, std::uint64_t counter) {
  if (previous == 0 || counter < previous) previous = counter;
  double kilobytes = static_cast<double>(counter - previous) / 1024.0;
  previous = counter;
  return speedText(kilobytes);
}

int nextCpuLoad(MonitorState& state, double idleTime, double systemTime, int processorCount) {
  double idleDelta = idleTime - state.previousIdleTime;
  double timeDelta = systemTime - state.previousSystemTime;
  state.previousIdleTime = idleTime;
  state.previousSystemTime = systemTime;
  if (timeDelta == 0 || processorCount < 1) return state.cpuLoad;

  double load = 100 - idleDelta / timeDelta * 100 / processorCount;
  long long rounded = truncateToInteger(load + 0.5);
  state.cpuLoad = static_cast<int>(std::clamp<long long>(rounded, 1, 100));
  return state.cpuLoad;
}

MemoryStatus sampleMemory(SystemInfo& system) {
  auto text = system.readProcFile("meminfo");
  return text ? parseMemInfo(*text) : MemoryStatus{};
}

NetSpeedTexts sampleNetCounters(MonitorState& state, SystemInfo& system) {
  auto text = system.readProcFile("net/dev");
  std::vector<NetInterfaceCounters> rows = text ? parseNetDev(*text) : std::vector<NetInterfaceCounters>{};

  auto byName = [&](const NetInterfaceCounters& row) { return row.name == state.interfaceName; };
  auto found = std::find_if(rows.begin(), rows.end(), byName);
  const NetInterfaceCounters* row = found == rows.end() || state.interfaceName.empty() ? nullptr : &*found;
  if (!row) {
    // Indices are looked up only when choosing; the choice then stays by name.
    for (auto& candidate : rows) candidate.index = system.interfaceIndex(candidate.name);
    row = chooseInterface(rows);
    state.interfaceName = row ? row->name : std::string{};
    state.previousReceivedBytes = 0;
    state.previousSentBytes = 0;
  }
  if (!row) return {"0.0", "0.0"};
  return {nextSpeedText(state.previousSentBytes, row->sentBytes),
          nextSpeedText(state.previousReceivedBytes, row->receivedBytes)};
}

int sampleCpuLoad(MonitorState& state, SystemInfo& system) {
  auto text = system.readProcFile("stat");
  std::optional<CpuTimes> times = text ? parseProcStat(*text) : std::nullopt;
  long ticksPerSecond = system.clockTicksPerSecond();
  if (!times || ticksPerSecond <= 0) return -1;
  double idleTime = static_cast<double>(times->idleTicks) * (1e7 / static_cast<double>(ticksPerSecond));
  return nextCpuLoad(state, idleTime, static_cast<double>(system.systemTime100ns()), times->processorCount);
}

}  // namespace lz
