/*
 * Ends the processes of tools that were started from the run folder's "file/" area, and gives
 * sibling tools renamed to ".exe" their ".dll" name back. A process is identified by the
 * executable path that the ExecutableOf lookup reports, by default the /proc link, so a program of
 * the same name elsewhere is never ended. runToolCleanup sweeps everything at once.
 * watchToolProcesses is meant to be called repeatedly and drops at most one finished sibling per
 * pass.
 */
#include "tools/ToolCleanup.h"

#include <algorithm>

#include "platform/Processes.h"
#include "workspace/Launching.h"

namespace lz {
namespace fs = std::filesystem;

bool liesBelow(const fs::path& file, const fs::path& folder) {
  const fs::path f = file.lexically_normal();
  const fs::path d = folder.lexically_normal();
  if (f.empty() || d.empty()) return false;
  // Example: the folder "/r/file/" normalises to the parts /, r, file and "". For the file
  // "/r/file/a.exe", the mismatch falls on "" against "a.exe" and passes. For the file "/r/file",
  // fileAt reaches the end, so a folder never lies below itself.
  auto [dirEnd, fileAt] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
  // "file/" normalises with an empty last element.
  return (dirEnd == d.end() || (std::next(dirEnd) == d.end() && dirEnd->empty())) && fileAt != f.end();
}

namespace {

bool sameName(const std::string& processName, const std::string& name) {
  // Letter case must match exactly here.
  return processName == name || (name.ends_with(".exe") && processName == name.substr(0, name.size() - 4));
}

void renameBack(const std::string& path) {
  const std::string idleName = path.substr(0, path.size() - 4) + ".dll";
  // Never over a ".dll" that exists already. A file that cannot be renamed keeps its ".exe"
  // name and is renamed by the next deployment.
  renameIfValidPath(path, idleName);
}

}  // namespace

fs::path executableOfProcess(int pid) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  // A process that has ended, or whose link cannot be read, yields an empty path, and liesBelow
  // rejects an empty path.
  if (ec) return {};
  std::string text = exe.string();
  const std::string deleted = " (deleted)";
  // Linux appends " (deleted)" once the running file was removed or replaced. Stripping it keeps a
  // replaced tool counted as lying inside its folder.
  if (text.ends_with(deleted)) text.resize(text.size() - deleted.size());
  return text;
}

void endToolProcesses(Processes& processes, const std::string& name, const fs::path& folder,
                      const ExecutableOf& executableOf) {
  for (const ProcessInfo& process : processes.list())
    if (sameName(process.executableName, name) && liesBelow(executableOf(process.pid), folder))
      processes.terminate(process.pid);
}

bool isFileRunning(Processes& processes, const fs::path& path, const ExecutableOf& executableOf) {
  const std::string name = path.filename().string();
  const fs::path wanted = path.lexically_normal();
  for (const ProcessInfo& process : processes.list())
    if (sameName(process.executableName, name) && executableOf(process.pid).lexically_normal() == wanted) return true;
  return false;
}

void runToolCleanup(ToolLists& lists, Processes& processes, const fs::path& runDir, const ExecutableOf& executableOf) {
  const fs::path tools = runDir / "file";
  for (const std::string& name : lists.toolProcessNames) endToolProcesses(processes, name, tools, executableOf);
  for (const std::string& path : lists.watchedToolPaths) {
    // Entries shorter than eight characters are skipped, both for ending processes and for
    // renaming.
    if (path.size() < 8) continue;
    endToolProcesses(processes, fs::path(path).filename().string(), tools, executableOf);
    renameBack(path);
  }
}

bool watchToolProcesses(ToolLists& lists, Processes& processes, const ExecutableOf& executableOf) {
  auto& paths = lists.watchedToolPaths;
  for (auto it = paths.begin(); it != paths.end(); ++it) {
    // Only the first finished path is handled. The loop breaks straight after erase, so the
    // invalidated iterator is never advanced. Short entries are dropped without a rename.
    if (it->size() >= 8 && isFileRunning(processes, *it, executableOf)) continue;
    if (it->size() >= 8) renameBack(*it);
    paths.erase(it);
    break;
  }
  return !paths.empty();
}

}  // namespace lz
