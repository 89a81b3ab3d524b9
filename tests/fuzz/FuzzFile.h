#pragma once

// The readers under test take a file name; a fuzz input goes to a file of this process's own
// temporary folder, rewritten for each input and removed at exit.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace lz::fuzz {

class InputFolder {
 public:
  InputFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/lz-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data())) m_path = pattern;
  }
  ~InputFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  InputFolder(const InputFolder&) = delete;
  InputFolder& operator=(const InputFolder&) = delete;

  // Writes `bytes` as `name` in the folder and returns its path (empty when it failed).
  std::string write(const std::string& name, std::string_view bytes) const {
    if (m_path.empty()) return {};
    const std::string file = (m_path / name).string();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return {};
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok ? file : std::string();
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// One folder for the whole run.
inline const InputFolder& inputFolder() {
  static const InputFolder folder;
  return folder;
}

}  // namespace lz::fuzz
