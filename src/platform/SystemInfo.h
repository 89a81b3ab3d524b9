#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

// Read-only facts about the machine (kernel status files, clocks, addresses) and the one
// system-wide action of the monitor strip, paging out other processes. The parsers of the
// status files live in the logic so they can be fed fixtures.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // Whole text of a kernel status file, named relative to /proc ("meminfo", "net/dev",
  // "stat"); nullopt when it cannot be read.
  virtual std::optional<std::string> readProcFile(std::string_view name) = 0;
  // Clock ticks per second of the times in /proc/stat.
  virtual long clockTicksPerSecond() = 0;
  // Wall clock in 100-ns units since 1601-01-01 UTC.
  virtual std::int64_t systemTime100ns() = 0;
  // Kernel index of a network interface; 0 when there is no such interface.
  virtual int interfaceIndex(const std::string& name) = 0;
  // IPv4 addresses of the interfaces as dotted text, loopback excluded, in interface order.
  virtual std::vector<std::string> ipv4Addresses() = 0;
  // Asks the kernel to page out the memory of every process this user may touch. Best
  // effort: refusals are passed over, nothing is reported. Returns early once `stop` is set.
  // Safe to call from a worker thread.
  virtual void pageOutAllProcesses(std::stop_token stop) = 0;
};

}  // namespace lz
