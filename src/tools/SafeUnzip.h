#pragma once

#include <filesystem>

namespace lz {

// Unpacks a ZIP archive (stored and deflated entries) into `targetDir`, creating
// subdirectories. Entry names are GB18030 unless the entry is flagged UTF-8. The archive is
// refused as a whole when an entry would land outside the target (absolute names, "..",
// drive letters, backslash paths climbing out), is encrypted or packed otherwise, or fails its
// CRC. Symbolic links are not created. Everything is unpacked into a fresh folder beside the
// target first and moved into place only when every entry was read intact, so a refused
// archive leaves the target as it was. Files already in the target that the archive does not
// hold stay. Returns 1 on success and 0 otherwise.
int SafeUnzip(const std::filesystem::path& archive, const std::filesystem::path& targetDir);

}  // namespace lz
