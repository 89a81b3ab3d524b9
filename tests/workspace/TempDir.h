/*
 * Gives each test its own folder from makeTempFolder, with helpers that create files and nested
 * folders in it, and removes the folder with everything under it on destruction.
 */
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace lz {

// A temporary folder removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() { path = lz::test::makeTempFolder("lz-workspace"); }
  ~TempDir() {
    std::error_code ec;
    // Owner permissions are added back to the folder itself first, so a test that took them away
    // cannot stop the removal. Both calls report through ec rather than throwing from a
    // destructor.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
  // Creates missing parent folders, writes content as given, and sets mode 0755 only when
  // executable is true.
  std::string file(const std::string& name, const std::string& content = "x", bool executable = false) const {
    const auto p = path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    if (executable) chmod(p.c_str(), 0755);
    return p.string();
  }
  std::string dir(const std::string& name) const {
    std::filesystem::create_directories(path / name);
    return (path / name).string();
  }
};

}  // namespace lz
