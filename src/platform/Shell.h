#pragma once

#include <string>

namespace lz {

// Opening paths and addresses the way the desktop does.
class Shell {
 public:
  virtual ~Shell() = default;
  // A directory or document opens with the desktop's default application, an executable file
  // starts directly, a desktop entry starts its Exec line; false when nothing was started.
  virtual bool open(const std::string& pathOrUrl) = 0;
};

}  // namespace lz
