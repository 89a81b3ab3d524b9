#pragma once

namespace lz {

// Fixed positions of the panel's tabs: folder tab k of the folder list stands at
// kFirstFolderTab + k, and the add-folder tab (caption empty) is always last.
inline constexpr int kToolsTab = 0;
inline constexpr int kMemoTab = 1;
inline constexpr int kSearchTab = 2;
inline constexpr int kFirstFolderTab = 3;

}  // namespace lz
