#pragma once

#include <algorithm>

#include "platform/Processes.h"

namespace lz {

// Starts and ends nothing: records the calls and reports a process table the test sets.
class FakeProcesses : public Processes {
 public:
  std::vector<std::vector<std::string>> started;
  std::vector<ProcessInfo> running;
  std::vector<int> terminated;
  bool startSucceeds = true;

  bool startDetached(const std::vector<std::string>& argv, const std::string&) override {
    started.push_back(argv);
    return startSucceeds;
  }
  std::vector<ProcessInfo> list() override { return running; }
  bool terminate(int pid) override {
    auto it = std::find_if(running.begin(), running.end(), [pid](const ProcessInfo& p) { return p.pid == pid; });
    if (it == running.end()) return false;
    terminated.push_back(pid);
    running.erase(it);
    return true;
  }
};

}  // namespace lz
