#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/TaskProgress.h"

namespace lz {

using CopyProgress = TaskProgress;

enum class CopyOutcome { Copied, TargetExists, Failed, Cancelled };

// Copies a file, a link or a folder tree to `target`, a name that must still be free. The copy
// is written under a hidden temporary name beside `target` and gets the final name only when it
// is whole, so a cancelled, failed or killed copy never leaves anything under that name; the
// temporary is removed on cancel and failure. Holes stay holes, a file system that can share
// the blocks (reflink) shares them, and permissions and times are kept; devices, pipes and
// sockets inside a tree are left out. `bytesPerSecond` (0: no limit) paces the data copied, so
// tests can watch a copy that is still running.
CopyOutcome copyIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target,
                          CopyProgress& progress, std::uint64_t bytesPerSecond = 0);

// The bytes copyIntoPlace goes through for `source` (the sizes of its files, holes included).
std::uint64_t bytesToCopy(const std::filesystem::path& source);

// Removes what earlier copies that were killed left directly in `folder` (hidden temporary
// files and folders with the program's mark), skipping those of copies running now. Returns how
// many went.
std::size_t removeCopyLeftovers(const std::filesystem::path& folder);

}  // namespace lz
