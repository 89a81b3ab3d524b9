#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lz {

class Processes;

// Program-wide lists of the tools this run started.
struct ToolLists {
  // Executable names of the unpacked tools, one entry per deployment.
  std::vector<std::string> toolProcessNames;
  // Sibling tools renamed from ".dll" to ".exe" to start them.
  std::vector<std::string> watchedToolPaths;
};

// The executable file of a running process (empty when it cannot be told).
using ExecutableOf = std::function<std::filesystem::path(int pid)>;
std::filesystem::path executableOfProcess(int pid);

// True when `file` lies below the folder `folder`.
bool liesBelow(const std::filesystem::path& file, const std::filesystem::path& folder);

// Ends every process named `name` ("X.exe" also matches a process "X") whose executable lies
// below `folder`: a program of the same name elsewhere (another copy of the panel, another
// user's) is left alone.
void endToolProcesses(Processes& processes, const std::string& name, const std::filesystem::path& folder,
                      const ExecutableOf& executableOf = executableOfProcess);

// True when a running process's executable is the file `path`.
bool isFileRunning(Processes& processes, const std::filesystem::path& path,
                   const ExecutableOf& executableOf = executableOfProcess);

// Before the program ends (or the updater replaces it): ends the tools' processes that run
// from the run directory's "file/" folder and gives each started sibling tool its ".dll" name
// back, unless a file of that name already exists.
void runToolCleanup(ToolLists& lists, Processes& processes, const std::filesystem::path& runDir,
                    const ExecutableOf& executableOf = executableOfProcess);

// One pass of the process watch: the first watched sibling tool whose program no longer runs
// gets its ".dll" name back and leaves the list. True while paths are still watched.
bool watchToolProcesses(ToolLists& lists, Processes& processes, const ExecutableOf& executableOf = executableOfProcess);

}  // namespace lz
