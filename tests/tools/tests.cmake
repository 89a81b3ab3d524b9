lz_add_test(test_tools_unzip LABEL core SOURCES tools/SafeUnzipTest.cpp tools/DownloadJobTest.cpp LIBS lz_core)
lz_add_test(test_tools_download_window LABEL gui SOURCES tools/DownloadWindowTest.cpp LIBS lz_gui lz_qt_test_main)
# Deployment with stand-in archives (and the real carried updater), the tool actions, the
# sibling tools' launch against a local download server.
lz_add_test(test_tools_deploy LABEL gui SOURCES tools/ToolDeploymentTest.cpp LIBS lz_gui lz_qt_test_main)
lz_add_test(test_tools_launch LABEL core SOURCES tools/ToolActionsTest.cpp tools/SiblingLaunchTest.cpp tools/ToolCleanupTest.cpp
            LIBS lz_core)

# End to end: the panel's tool buttons and keys under X. A stand-in screenshot tool answers
# the key the panel presses; the last test uses the screenshot tool the build packed.
add_executable(lz_standin_tool tools/StandInTool.cpp)
target_link_libraries(lz_standin_tool PRIVATE PkgConfig::XCB)
include(GoogleTest)
get_property(lz_packed GLOBAL PROPERTY LZ_PACKED_ARCHIVES)
string(REPLACE ";" "," lz_packed "${lz_packed}")
add_executable(test_tools_e2e tools/ToolsE2ETest.cpp)
target_link_libraries(test_tools_e2e PRIVATE lz_e2e_session GTest::gtest_main lz_warnings)
target_compile_definitions(test_tools_e2e PRIVATE LZ_STANDIN_TOOL="$<TARGET_FILE:lz_standin_tool>"
                           LZ_PACKED_ARCHIVES="${lz_packed}")
add_dependencies(test_tools_e2e lz_standin_tool lanzhou-toolbox)
gtest_discover_tests(test_tools_e2e DISCOVERY_MODE PRE_TEST TEST_PREFIX "test_tools_e2e."
                     PROPERTIES LABELS e2e RESOURCE_LOCK x11_display TIMEOUT 300
                                ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
