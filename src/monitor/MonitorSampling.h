#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/MonitorState.h"

namespace lz {

class SystemInfo;

// ---- parsers of the kernel status files (plain text in, figures out) ----

// /proc/meminfo. Load = 100 - available x 100 / total; a file without a usable total gives
// load 0. Kernels without MemAvailable count free, buffer and cache memory as available.
MemoryStatus parseMemInfo(std::string_view text);

struct NetInterfaceCounters {
  std::string name;
  int index = 0;  // kernel interface index; 0 until looked up
  std::uint64_t receivedBytes = 0;
  std::uint64_t sentBytes = 0;
};
// /proc/net/dev: one row per interface in file order. Rows without both byte counters are
// left out.
std::vector<NetInterfaceCounters> parseNetDev(std::string_view text);

struct CpuTimes {
  std::uint64_t idleTicks = 0;  // idle and I/O wait of all processors together
  int processorCount = 0;
};
// /proc/stat; nullopt without a usable "cpu" line.
std::optional<CpuTimes> parseProcStat(std::string_view text);

// ---- rules ----

// The interface whose traffic is shown: the one with the highest index whose received and
// sent counters are both at least 2. nullptr when none qualifies.
const NetInterfaceCounters* chooseInterface(std::span<const NetInterfaceCounters> rows);

// A speed in kilobytes with exactly one decimal, halves away from zero ("0.0", "12.5", "3.0").
std::string speedText(double kilobytes);

// The figure of one direction from the new counter value, updating `previous`. The first
// sample, and a counter that went back (an interface reset), give "0.0".
std::string nextSpeedText(std::uint64_t& previous, std::uint64_t counter);

// Load from the idle time I and system time T (both 100-ns units): 100 - (I - I0) / (T - T0)
// x 100 / processors, halves up, kept in 1 ... 100. Stores I and T as the new previous
// values. A system time that has not moved gives the previous load.
int nextCpuLoad(MonitorState& state, double idleTime, double systemTime, int processorCount);

// ---- samples (read the system through the port) ----

MemoryStatus sampleMemory(SystemInfo& system);

struct NetSpeedTexts {
  std::string sent;
  std::string received;
};
// Speeds since the previous sample. The interface is chosen on the first sample and chosen
// again when it has disappeared; until one qualifies both figures are "0.0".
NetSpeedTexts sampleNetCounters(MonitorState& state, SystemInfo& system);

// 1 ... 100, or -1 when the system's times cannot be read (the previous values then stay).
int sampleCpuLoad(MonitorState& state, SystemInfo& system);

}  // namespace lz
