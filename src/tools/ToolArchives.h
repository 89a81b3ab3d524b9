#pragma once

#include <filesystem>

#include "tools/ToolDeployment.h"

namespace lz {

// The tool archives the program carries as resources ":/tools/<archive>" (linked in by the
// build that packed the tools). An archive this build did not pack reads as missing.
ArchiveSource carriedToolArchives();

// "file/更新.exe" as the program carries it: written when the file differs from the carried
// updater in any byte (or is missing), left alone when it is the same, so a later start does
// not rewrite megabytes to disk. False when it had to be written and could not be.
[[nodiscard]] bool writeUpdaterWhenChanged(const std::filesystem::path& runDir);

}  // namespace lz
