#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace lz {

// Where the programs keep their single-instance locks and sockets.
struct RuntimePlaces {
  std::string runtimeDir;  // $XDG_RUNTIME_DIR: the session's own folder when there is one
  std::string tempDir;     // $TMPDIR, else /tmp
  std::string cacheHome;   // $XDG_CACHE_HOME, else $HOME/.cache
  std::string hostName;    // a home shared by several machines gets one folder per machine
};

RuntimePlaces runtimePlacesFromEnvironment();

// A real folder (no symbolic link) owned by `uid` that nobody else may enter: mode 0700.
bool isPrivateFolderOf(const std::filesystem::path& folder, uid_t uid);

// The session's runtime folder; without one, "lanzhou-toolbox-<uid>" in the temporary folder
// when it is (or can be made) private to `uid`. Another user may have made that name first to
// catch our lock and our "show" message, so a folder of the wrong owner or mode, or a link, is
// not used: a private folder under the user's cache folder takes its place. Empty when
// nothing fits.
std::filesystem::path privateRuntimeFolder(const RuntimePlaces& places, uid_t uid);

}  // namespace lz
