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

// /proc/net/route: the interface of the default route (destination and mask 0, route up),
// the one with the lowest metric when there are several; empty without one.
std::string parseDefaultRouteInterface(std::string_view text);

// ---- rules ----

// Loopback and the virtual bridges of containers and virtual machines (docker*, br-*, veth*,
// virbr*): their traffic is the machine talking to itself.
bool isVirtualInterface(std::string_view name);

// The interface whose traffic is shown: the one carrying the default route; else the busiest
// (most bytes both ways) other interface whose received and sent counters are both at least
// 2, physical ones before virtual bridges, loopback last. nullptr when none qualifies.
const NetInterfaceCounters* chooseInterface(std::span<const NetInterfaceCounters> rows,
                                            std::string_view defaultRouteInterface = {});

// A speed with one decimal, halves away from zero, in the unit that keeps it below 1000 so
// that it fits the strip: "0.0K/s", "999.9K/s", "12.3M/s", "1.2G/s" (steps of 1024).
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
// Speeds since the previous sample. The interface is chosen on the first sample, chosen again
// when it has disappeared, and follows the default route when that moves to another
// interface; until one qualifies both figures are "0.0K/s".
NetSpeedTexts sampleNetCounters(MonitorState& state, SystemInfo& system);

// 1 ... 100, or -1 when the system's times cannot be read (the previous values then stay).
int sampleCpuLoad(MonitorState& state, SystemInfo& system);

}  // namespace lz
