/*
 * Ends the tools' processes by executable name, then ends each watched sibling tool and renames
 * its file back to the ".dll" name.
 */
#include "app/ToolCleanup.h"

#include <stdio.h>

#include <filesystem>

#include "platform/Processes.h"
#include "workspace/Launching.h"

namespace lz {

void runToolCleanup(ToolLists& lists, Processes& processes) {
  for (const std::string& name : lists.toolProcessNames) endProcessesByName(processes, name);
  for (const std::string& path : lists.watchedToolPaths) {
    // Paths under 8 characters are skipped; otherwise the last four characters are swapped, so
    // "/opt/t.exe" becomes "/opt/t.dll".
    if (path.size() < 8) continue;
    endProcessesByName(processes, std::filesystem::path(path).filename().string());
    const std::string idleName = path.substr(0, path.size() - 4) + ".dll";
    std::error_code ec;
    if (!std::filesystem::exists(idleName, ec)) std::rename(path.c_str(), idleName.c_str());
  }
}

}  // namespace lz
