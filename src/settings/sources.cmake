# Files of the settings module.
target_sources(lz_core PRIVATE
  settings/AtomicFile.cpp
  settings/GlobalKeys.cpp
  settings/IniFile.cpp
  settings/SettingsForm.cpp
  settings/StartupSettings.cpp
)

target_sources(lz_gui PRIVATE
  settings/GlobalKeysDialog.cpp
  settings/SettingsController.cpp
  settings/SettingsWindow.cpp
)
