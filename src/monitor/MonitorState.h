#pragma once

#include <cstdint>
#include <string>

namespace lz {

// The memory figures of one sample; only the load is shown.
struct MemoryStatus {
  int memoryLoad = 0;                   // percent in use; -1 marks a stale snapshot
  std::uint64_t totalPhysical = 0;      // bytes
  std::uint64_t availablePhysical = 0;  // bytes
};

// What the monitor keeps between samples. Created once at start and kept for the whole
// run, so reopening the strip continues from the previous figures.
struct MonitorState {
  std::string interfaceName;                // interface whose counters are used; empty = not chosen yet
  std::uint64_t previousReceivedBytes = 0;  // 0 = no previous sample
  std::uint64_t previousSentBytes = 0;
  double previousIdleTime = 0;    // 100-ns units, all processors together
  double previousSystemTime = 0;  // 100-ns units since 1601
  int cpuLoad = 0;                // last load worked out by sampleCpuLoad
  MemoryStatus memorySnapshot;    // taken for the trim animation
};

}  // namespace lz
