#pragma once

#include <string>

namespace lz {

// A user folder shown on its own tab: the caption and the directory.
struct FolderTab {
  std::string name;
  std::string path;
};

}  // namespace lz
