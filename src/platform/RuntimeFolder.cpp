/*
 * Reads the environment into RuntimePlaces and picks a runtime folder from it: the session folder
 * when it is a directory, else a per-uid folder in the temporary folder that must pass
 * isPrivateFolderOf, else a per-host folder under the cache home. An empty HOME and XDG_CACHE_HOME
 * leave no cache home, so the last step returns an empty path.
 */
#include "platform/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/AtomicFile.h"

namespace lz {
namespace {

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

RuntimePlaces runtimePlacesFromEnvironment() {
  RuntimePlaces places;
  places.runtimeDir = environmentValue("XDG_RUNTIME_DIR");
  places.tempDir = environmentValue("TMPDIR");
  if (places.tempDir.empty()) places.tempDir = "/tmp";
  places.cacheHome = environmentValue("XDG_CACHE_HOME");
  const std::string home = environmentValue("HOME");
  if (places.cacheHome.empty() && !home.empty()) places.cacheHome = home + "/.cache";
  char host[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even when a long host
  // name is cut.
  if (::gethostname(host, sizeof host - 1) == 0) places.hostName = host;
  return places;
}

bool isPrivateFolderOf(const std::filesystem::path& folder, uid_t uid) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
         (info.st_mode & 0777) == kPrivateFolderMode;
}

std::filesystem::path privateRuntimeFolder(const RuntimePlaces& places, uid_t uid) {
  std::error_code error;
  // Only being a directory is checked here; the session folder's owner and mode are not tested.
  if (!places.runtimeDir.empty() && std::filesystem::is_directory(places.runtimeDir, error)) return places.runtimeDir;

  const std::filesystem::path shared =
      std::filesystem::path(places.tempDir) / ("lanzhou-toolbox-" + std::to_string(uid));
  // Made here and now: ours, and only the umask may have taken bits we want.
  if (::mkdir(shared.c_str(), kPrivateFolderMode) == 0) ::chmod(shared.c_str(), kPrivateFolderMode);
  if (isPrivateFolderOf(shared, uid)) return shared;

  if (places.cacheHome.empty()) return {};
  const std::filesystem::path own =
      std::filesystem::path(places.cacheHome) / "lanzhou-toolbox" / ("runtime-" + places.hostName);
  // The check runs even after makePrivateFolder succeeds, so a folder reached through a link or
  // with the wrong owner or mode is still refused.
  if (makePrivateFolder(own) && isPrivateFolderOf(own, uid)) return own;
  return {};
}

}  // namespace lz
