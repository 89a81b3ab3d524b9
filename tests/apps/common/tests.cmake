# The shared region selection, driven with Qt's synthetic events on the offscreen platform.
lz_add_test(test_tool_region_selector LABEL gui SOURCES apps/common/RegionSelectorTest.cpp
            LIBS lz_tool_common lz_qt_test_main Qt6::Test)
lz_add_test(test_tool_files LABEL core SOURCES apps/common/ReplacingFileTest.cpp LIBS lz_core)
lz_add_test(test_tool_key_pause LABEL gui SOURCES apps/common/KeyPauseTest.cpp
            LIBS lz_tool_common lz_qt_test_main Qt6::Test)
