#pragma once

#include <string>
#include <vector>

namespace lz {

struct ProcessInfo {
  int pid = 0;
  std::string executableName;  // base name of the executable, e.g. "doziz.exe" or "bash"
};

// Starting and ending other programs. Starts always take an argument vector, never a shell line.
class Processes {
 public:
  virtual ~Processes() = default;
  // Starts without waiting; false when the program could not be started.
  virtual bool startDetached(const std::vector<std::string>& argv, const std::string& workDir = {}) = 0;
  virtual std::vector<ProcessInfo> list() = 0;
  // Ends one process (SIGTERM, SIGKILL after a second); false when it could not be signalled.
  virtual bool terminate(int pid) = 0;
};

}  // namespace lz
