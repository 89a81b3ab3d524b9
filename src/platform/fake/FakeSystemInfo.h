#pragma once

#include <atomic>
#include <map>

#include "platform/SystemInfo.h"

namespace lz {

// Serves the status texts, clock and addresses a test sets; paging out only counts calls.
class FakeSystemInfo : public SystemInfo {
 public:
  std::map<std::string, std::string, std::less<>> procFiles;  // missing name: unreadable
  long ticksPerSecond = 100;
  std::int64_t systemTime = 0;
  std::map<std::string, int, std::less<>> interfaceIndices;  // missing name: 0
  std::vector<std::string> addresses;
  std::atomic<int> pageOutCount{0};
  std::atomic<int> procReads{0};

  std::optional<std::string> readProcFile(std::string_view name) override {
    ++procReads;
    auto found = procFiles.find(name);
    if (found == procFiles.end()) return std::nullopt;
    return found->second;
  }
  long clockTicksPerSecond() override { return ticksPerSecond; }
  std::int64_t systemTime100ns() override { return systemTime; }
  int interfaceIndex(const std::string& name) override {
    auto found = interfaceIndices.find(name);
    return found == interfaceIndices.end() ? 0 : found->second;
  }
  std::vector<std::string> ipv4Addresses() override { return addresses; }
  void pageOutAllProcesses(std::stop_token) override { ++pageOutCount; }
};

}  // namespace lz
