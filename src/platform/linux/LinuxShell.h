#pragma once

#include "platform/Shell.h"

namespace lz {

class Processes;

class LinuxShell final : public Shell {
 public:
  explicit LinuxShell(Processes& processes) : m_processes(processes) {}
  bool open(const std::string& pathOrUrl) override;

 private:
  Processes& m_processes;
};

}  // namespace lz
