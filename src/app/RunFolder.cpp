/*
 * Removes leftover temporaries before narrowing anything, in the run folder, "file" and each
 * tool's settings folder; then calls narrowToPrivate on config.ini, "file", every entry of "file"
 * whose name starts with db.edb or cx.edb, the memo password and the tools' settings files.
 */
#include "app/RunFolder.h"

#include "settings/AtomicFile.h"
#include "tools/ToolDeployment.h"

namespace lz {

void tidyRunFolder(const std::filesystem::path& runDir) {
  const std::filesystem::path fileDir = runDir / "file";
  const std::filesystem::path toolSettings[] = {runDir / kScreenshotConfig, runDir / kOcrConfig};
  removeLeftoverTemporaries(runDir);
  removeLeftoverTemporaries(fileDir);
  for (const auto& settings : toolSettings) removeLeftoverTemporaries(settings.parent_path());

  narrowToPrivate(runDir / "config.ini");
  narrowToPrivate(fileDir);
  // The tables with their journals and the copies of damaged tables put aside.
  std::error_code error;
  // The error_code overloads end the loop quietly, with no exception, when "file" is missing or
  // unreadable.
  for (std::filesystem::directory_iterator it(fileDir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("db.edb") || name.starts_with("cx.edb")) narrowToPrivate(it->path());
  }
  narrowToPrivate(fileDir / "memo-password");
  for (const auto& settings : toolSettings) narrowToPrivate(settings);
}

}  // namespace lz
