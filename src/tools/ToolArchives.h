#pragma once

#include "tools/ToolDeployment.h"

namespace lz {

// The tool archives the program carries as resources ":/tools/<archive>" (linked in by the
// build that packed the tools). An archive this build did not pack reads as missing.
ArchiveSource carriedToolArchives();

}  // namespace lz
