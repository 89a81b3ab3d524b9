#pragma once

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

// Before the program ends (or the updater replaces it): ends the tools' processes and gives
// each started sibling tool its ".dll" name back, unless a file of that name already exists.
void runToolCleanup(ToolLists& lists, Processes& processes);

}  // namespace lz
