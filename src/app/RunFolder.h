#pragma once

#include <filesystem>

namespace lz {

// Care of the run folder at every start, before anything in it is read or written:
// - removes the temporary files that writes killed half-way left in the run folder, in
//   "file" and in the folders of the tools' settings files;
// - narrows to the user alone what holds the user's content or names (config.ini, the
//   memo and tools tables with their journals, the memo password, the tools' settings, the
//   "file" folder) where an older copy or another program made them readable to others.
void tidyRunFolder(const std::filesystem::path& runDir);

}  // namespace lz
