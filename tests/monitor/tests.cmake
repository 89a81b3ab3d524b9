lz_add_test(test_monitor_sampling LABEL core SOURCES monitor/MonitorSamplingTest.cpp LIBS lz_core)
lz_add_test(test_monitor_strip LABEL core
            SOURCES monitor/MonitorStripTest.cpp monitor/WorkingSetTrimmerTest.cpp LIBS lz_core)
lz_add_test(test_monitor_window LABEL gui SOURCES monitor/MonitorWindowTest.cpp
            LIBS lz_gui lz_qt_test_main lz_test_process)
# The same checks against a real X server, where the pointer watch wakes on crossing events.
lz_add_test(test_monitor_window_x11 LABEL e2e SOURCES monitor/MonitorWindowTest.cpp
            LIBS lz_gui lz_qt_test_main lz_test_process)
