#pragma once

#include <filesystem>

namespace lz {

// Unpacks a ZIP archive (stored and deflated entries) into `targetDir`, creating
// subdirectories. Entry names are GB18030 unless the entry is flagged UTF-8. The archive is
// refused as a whole when an entry would land outside the target (absolute names, "..",
// drive letters, backslash paths climbing out), is encrypted or packed otherwise, or fails its
// CRC. Symbolic links are not created. Everything is unpacked into a fresh folder beside the
// target first and moved into place only when every entry was read intact and fits what is
// already there, so a refused archive leaves the target as it was.
// The archive merges into an existing target: its files replace files of the same name, and
// nothing else that was there is deleted (a file where the archive has a folder, or a folder
// where it has a file, refuses the archive). A target, or a folder inside it, that is a
// symbolic link is followed only when the folder it points to lies inside `runDir`; a link
// leading anywhere else refuses the archive (with an empty `runDir`, every such link does).
// Returns 1 on success and 0 otherwise.
int safeUnzip(const std::filesystem::path& archive, const std::filesystem::path& targetDir,
              const std::filesystem::path& runDir = {});

}  // namespace lz
