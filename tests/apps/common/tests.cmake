# The shared region selection, driven with Qt's synthetic events on the offscreen platform.
lz_add_test(test_tool_region_selector LABEL gui SOURCES apps/common/RegionSelectorTest.cpp
            LIBS lz_tool_common lz_qt_test_main Qt6::Test)
lz_add_test(test_tool_files LABEL core SOURCES apps/common/ReplacingFileTest.cpp LIBS lz_core)
# Capture and recognition on a 200 % screen of the test's own.
lz_add_test(test_tools_scaled_e2e LABEL e2e SOURCES apps/common/ScaledCaptureE2ETest.cpp
            LIBS Qt6::Widgets Qt6::Test lz_own_display lz_core)
target_compile_definitions(test_tools_scaled_e2e PRIVATE DOZIZ_EXE="$<TARGET_FILE:doziz>"
                           DEDUD_EXE="$<TARGET_FILE:dedud>")
add_dependencies(test_tools_scaled_e2e doziz dedud)
lz_add_test(test_tool_key_pause LABEL gui SOURCES apps/common/KeyPauseTest.cpp
            LIBS lz_tool_common lz_qt_test_main Qt6::Test)
