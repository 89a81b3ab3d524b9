# Files of the settings module.
target_sources(lz_core PRIVATE
  settings/AtomicFile.cpp
  settings/IniFile.cpp
  settings/StartupSettings.cpp
  platform/SqliteRecordTable.cpp
)
