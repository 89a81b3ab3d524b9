/*
 * Opens nothing. Each open call is recorded, even when succeeds is false. contentType answers only
 * the paths in contentTypes and gives an empty string for the rest.
 */
#pragma once

#include <map>
#include <vector>

#include "platform/Shell.h"

namespace lz {

class FakeShell : public Shell {
 public:
  std::vector<std::string> opened;
  bool succeeds = true;
  std::map<std::string, std::string> contentTypes;  // by path; others are unknown

  bool open(const std::string& pathOrUrl) override {
    opened.push_back(pathOrUrl);
    return succeeds;
  }
  std::string contentType(const std::string& path) override {
    auto it = contentTypes.find(path);
    return it == contentTypes.end() ? std::string{} : it->second;
  }
};

}  // namespace lz
