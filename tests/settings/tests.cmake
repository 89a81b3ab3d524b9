lz_add_test(test_settings_ini LABEL core SOURCES settings/IniFileTest.cpp LIBS lz_core)
lz_add_test(test_settings_startup LABEL core SOURCES settings/StartupSettingsTest.cpp LIBS lz_core)
lz_add_test(test_settings_records LABEL core SOURCES settings/SqliteRecordTableTest.cpp LIBS lz_core)
lz_add_test(test_settings_chime LABEL core SOURCES settings/ChimeSoundTest.cpp LIBS lz_core)
