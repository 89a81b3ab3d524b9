#pragma once

#include <filesystem>
#include <mutex>

#include "net/SettingsStore.h"

namespace lz {

// config.ini as the Windows profile functions keep it: GB18030 text, CRLF lines, section and
// key names matched without regard to ASCII case. Each write rewrites the file through a
// temporary file and a rename, so a reader never sees half a file.
//
// The updater's own small store; the main program reaches the same file through its settings
// module.
class ConfigIniStore : public SettingsStore {
 public:
  explicit ConfigIniStore(std::filesystem::path file) : m_file(std::move(file)) {}

  std::string read(const std::string& section, const std::string& key) override;
  void write(const std::string& section, const std::string& key, const std::string& value) override;

 private:
  std::filesystem::path m_file;
  std::mutex m_mutex;
};

}  // namespace lz
