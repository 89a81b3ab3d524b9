#pragma once

#include <string>

namespace lz {

// Reading and writing keys of config.ini. Implementations are safe to call from the version
// check's worker thread while the event loop writes other keys; a missing key reads as "".
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string read(const std::string& section, const std::string& key) = 0;
  virtual void write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

}  // namespace lz
