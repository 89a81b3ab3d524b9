#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

// What the memory trim needs to know of a process (from /proc/<pid>/stat and status).
struct ProcessFacts {
  int pid = 0;
  int parentPid = 0;
  int sessionId = 0;
  unsigned uid = 0;  // real user id
  bool operator==(const ProcessFacts&) const = default;
};

enum class PageOutResult {
  Done,     // the kernel took the advice (for as much of the memory as it could)
  Refused,  // the kernel refused it: no permission for this process
  Gone,     // the process ended meanwhile, or has no memory of its own (a kernel thread)
};

// Read-only facts about the machine (kernel status files, clocks, addresses) and the one
// system-wide action of the monitor strip, paging out processes. The parsers of the status
// files and the choice of processes live in the logic so they can be fed fixtures.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // Whole text of a kernel status file, named relative to /proc ("meminfo", "net/dev",
  // "net/route", "stat"); nullopt when it cannot be read.
  virtual std::optional<std::string> readProcFile(std::string_view name) = 0;
  // Clock ticks per second of the times in /proc/stat.
  virtual long clockTicksPerSecond() = 0;
  // Wall clock in 100-ns units since 1601-01-01 UTC.
  virtual std::int64_t systemTime100ns() = 0;
  // IPv4 addresses of the interfaces as dotted text, loopback excluded, in interface order.
  virtual std::vector<std::string> ipv4Addresses() = 0;

  // The calling process.
  virtual ProcessFacts ownProcess() = 0;
  // Every process the machine shows in /proc, the calling one included.
  virtual std::vector<ProcessFacts> listProcesses() = 0;
  // Whether the kernel lets this process page out the memory of other processes
  // (CAP_SYS_NICE); its own memory needs no privilege.
  virtual bool mayPageOutOthers() = 0;
  // Asks the kernel to page out the memory of one process. Returns early once `stop` is set.
  // Safe to call from a worker thread.
  virtual PageOutResult pageOutProcess(int pid, std::stop_token stop) = 0;
};

}  // namespace lz
