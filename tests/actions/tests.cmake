lz_add_test(test_actions_core LABEL core
  SOURCES actions/ShutdownTimerTest.cpp actions/VolumeControlTest.cpp actions/WebSearchTest.cpp
  LIBS lz_core)
