/*
 * Helpers shared by the folder-tab tests: a TempDir alias plus whole-file reads and writes in
 * binary mode, so that "\r\n" line endings survive byte for byte.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "WorkspaceFixture.h"

namespace lz {

using FolderTempDir = TempDir;

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace lz
