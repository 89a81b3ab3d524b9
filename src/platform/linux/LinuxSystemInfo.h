/*
 * The Linux SystemInfo: every answer comes from /proc, POSIX calls or madvise, as
 * LinuxSystemInfo.cpp shows, and the class holds no state of its own.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace lz {

class LinuxSystemInfo final : public SystemInfo {
 public:
  std::optional<std::string> readProcFile(std::string_view name) override;
  long clockTicksPerSecond() override;
  std::int64_t systemTime100ns() override;
  std::vector<std::string> ipv4Addresses() override;
  ProcessFacts ownProcess() override;
  std::vector<ProcessFacts> listProcesses() override;
  bool mayPageOutOthers() override;
  PageOutResult pageOutProcess(int pid, std::stop_token stop) override;
};

}  // namespace lz
