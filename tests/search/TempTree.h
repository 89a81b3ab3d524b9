/*
 * Gives each test a fresh folder from makeTempFolder and removes it with its contents on
 * destruction. Paths join the root and a relative part with "/", and file() creates any missing
 * parent folders before writing one byte.
 */
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace lz::test {

// A directory under the system's temporary folder, removed with everything in it.
class TempTree {
 public:
  TempTree() { m_root = makeTempFolder("lz-search").string(); }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TempTree() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return m_root; }
  std::string path(const std::string& relative) const { return m_root + "/" + relative; }

  void file(const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
    std::ofstream(path(relative)) << "x";
  }
  void directory(const std::string& relative) { std::filesystem::create_directories(path(relative)); }
  void symlink(const std::string& target, const std::string& relative) {
    std::filesystem::create_symlink(target, path(relative));
  }

 private:
  std::string m_root;
};

}  // namespace lz::test
