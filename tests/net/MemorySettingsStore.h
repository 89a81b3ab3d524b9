/*
 * Keeps settings in memory, keyed by section and key, and logs every write in call order so tests
 * can compare exact write sequences. One mutex guards both the map and the log. An unknown key
 * reads as an empty string, and writes() returns a copy of the log.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "net/SettingsStore.h"

namespace lz::test {

// config.ini in memory, with the writes in the order they were made.
class MemorySettingsStore : public SettingsStore {
 public:
  using Write = std::tuple<std::string, std::string, std::string>;  // section, key, value

  std::string read(const std::string& section, const std::string& key) override {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find({section, key});
    return it == m_values.end() ? std::string() : it->second;
  }
  void write(const std::string& section, const std::string& key, const std::string& value) override {
    std::lock_guard lock(m_mutex);
    m_values[{section, key}] = value;
    m_writes.emplace_back(section, key, value);
  }
  std::vector<Write> writes() {
    std::lock_guard lock(m_mutex);
    return m_writes;
  }

 private:
  std::mutex m_mutex;
  std::map<std::pair<std::string, std::string>, std::string> m_values;
  std::vector<Write> m_writes;
};

}  // namespace lz::test
