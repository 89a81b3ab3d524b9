#pragma once

#include <filesystem>

namespace lz {

// Writes the updater the program carries to "file/更新.exe" under the run directory, replacing
// any older copy in one step, with its execute bit. False when it could not be written.
[[nodiscard]] bool deployUpdater(const std::filesystem::path& runDir);

}  // namespace lz
