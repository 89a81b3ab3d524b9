lz_add_test(test_actions_core LABEL core
  SOURCES actions/ShutdownTimerTest.cpp
  LIBS lz_core)
