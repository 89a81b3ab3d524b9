#pragma once

#include <vector>

#include "platform/Shell.h"

namespace lz {

class FakeShell : public Shell {
 public:
  std::vector<std::string> opened;
  bool succeeds = true;
  bool open(const std::string& pathOrUrl) override {
    opened.push_back(pathOrUrl);
    return succeeds;
  }
};

}  // namespace lz
