#pragma once

#include <atomic>
#include <map>

#include "platform/SystemInfo.h"

namespace lz {

// Serves the status texts, clock, addresses and processes a test sets; paging out only counts.
class FakeSystemInfo : public SystemInfo {
 public:
  std::map<std::string, std::string, std::less<>> procFiles;  // missing name: unreadable
  long ticksPerSecond = 100;
  std::int64_t systemTime = 0;
  std::vector<std::string> addresses;
  ProcessFacts self{100, 1, 100, 1000};
  std::vector<ProcessFacts> processes{self};
  bool mayTrimOthers = false;
  std::atomic<int> pageOutCount{0};  // pages out done; everything but `self` is refused unless mayTrimOthers
  std::atomic<int> procReads{0};

  std::optional<std::string> readProcFile(std::string_view name) override {
    ++procReads;
    auto found = procFiles.find(name);
    if (found == procFiles.end()) return std::nullopt;
    return found->second;
  }
  long clockTicksPerSecond() override { return ticksPerSecond; }
  std::int64_t systemTime100ns() override { return systemTime; }
  std::vector<std::string> ipv4Addresses() override { return addresses; }
  ProcessFacts ownProcess() override { return self; }
  std::vector<ProcessFacts> listProcesses() override { return processes; }
  bool mayPageOutOthers() override { return mayTrimOthers; }
  PageOutResult pageOutProcess(int pid, std::stop_token) override {
    if (pid != self.pid && !mayTrimOthers) return PageOutResult::Refused;
    ++pageOutCount;
    return PageOutResult::Done;
  }
};

}  // namespace lz
