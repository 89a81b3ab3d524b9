#pragma once

#include <string>
#include <vector>

namespace lz {

// Starts `argv` (argv[0] looked up in PATH when it has no "/") in `workDir` (empty: ours) as a
// process of its own that outlives us and is never our child to reap. Arguments go to the
// program as the bytes given: a path that is no UTF-8 stays the path of its file. False when
// the program could not be started.
bool spawnDetached(const std::vector<std::string>& argv, const std::string& workDir);

}  // namespace lz
