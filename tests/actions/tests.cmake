lz_add_test(test_actions_core LABEL core
  SOURCES actions/ShutdownTimerTest.cpp actions/VolumeControlTest.cpp actions/WebSearchTest.cpp
  LIBS lz_core)
lz_add_test(test_actions_mixer LABEL platform SOURCES actions/LinuxMixerTest.cpp LIBS lz_platform)
lz_add_test(test_actions_gui LABEL gui SOURCES actions/ActionsControllersTest.cpp actions/MainWindowWiringTest.cpp LIBS lz_gui lz_qt_test_main)
