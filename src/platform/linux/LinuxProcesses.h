/*
 * Linux process port: starts detached programs, lists running ones and ends them by pid.
 */
#pragma once

#include "platform/Processes.h"

namespace lz {

class LinuxProcesses final : public Processes {
 public:
  bool startDetached(const std::vector<std::string>& argv, const std::string& workDir) override;
  std::vector<ProcessInfo> list() override;
  bool terminate(int pid) override;
};

}  // namespace lz
