#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lz::testing {

// Runs programs for end-to-end tests: argument vectors only, environment overrides, and
// output capture. Ends only processes it started.
struct Spawned {
  int pid = -1;
};

Spawned spawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& workDir = {});
// Exit code, or -1 when it did not end within `timeoutMs` (it is then killed).
int waitForExit(Spawned& process, int timeoutMs);
void killProgram(Spawned& process);
// Runs to completion and returns standard output.
std::string runCapture(const std::vector<std::string>& argv, int* exitCode = nullptr);
// Processes whose program file lies under `folder`, zombies left out: the tools a program
// under test started from its temporary run folder, which are the test's to end.
std::vector<pid_t> processesRunningFrom(const std::filesystem::path& folder);
// Ends those processes (TERM, then KILL for any still there after 3 s).
void endProcessesRunningFrom(const std::filesystem::path& folder);
// Polls `condition` every 50 ms until it holds or `timeoutMs` passes.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs);

}  // namespace lz::testing

#include "support/ProcessRunner.inl"
