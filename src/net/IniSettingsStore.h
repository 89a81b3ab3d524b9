/*
 * Adapts an IniFile to the SettingsStore interface: each read and write passes straight to the
 * referenced IniFile, which must outlive the store because only a reference is kept.
 */
#pragma once

#include "net/SettingsStore.h"
#include "settings/IniFile.h"

namespace lz {

// config.ini through the settings module's IniFile (serialised, atomic writes).
class IniSettingsStore : public SettingsStore {
 public:
  explicit IniSettingsStore(IniFile& file) : m_file(file) {}
  std::string read(const std::string& section, const std::string& key) override {
    return m_file.readSetting(section, key);
  }
  void write(const std::string& section, const std::string& key, const std::string& value) override {
    m_file.writeSetting(section, key, value);
  }

 private:
  IniFile& m_file;
};

}  // namespace lz
