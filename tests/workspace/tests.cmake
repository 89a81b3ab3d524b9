lz_add_test(test_workspace_core LABEL core
  SOURCES workspace/ShellLinkTest.cpp workspace/ToolsListTest.cpp workspace/ItemListTest.cpp workspace/ListSortTest.cpp workspace/FileServicesTest.cpp workspace/FilePicturesTest.cpp
          workspace/DesktopEntryTest.cpp workspace/LaunchingTest.cpp workspace/FileKindTest.cpp workspace/FileUriTest.cpp
  LIBS lz_core)

lz_add_test(test_workspace_gui LABEL gui
  SOURCES workspace/WorkspaceControllerTest.cpp workspace/LinuxWorkspacePlatformTest.cpp workspace/WorkspaceTabsTest.cpp workspace/TranslationsTest.cpp
  LIBS lz_gui lz_qt_test_main)

# A file manager's drag for end-to-end tests: drags the given files from a small window.
add_executable(lz_drag_source workspace/DragSource.cpp)
target_link_libraries(lz_drag_source PRIVATE Qt6::Widgets lz_warnings)

# A folder tab on a folder of many files, in the real program under X (the e2e library is
# defined with the end-to-end tests, included after this file).
include(GoogleTest)
add_executable(test_e2e_large_folder workspace/LargeFolderE2ETest.cpp)
target_link_libraries(test_e2e_large_folder PRIVATE lz_e2e_session lz_core GTest::gtest_main lz_warnings)
gtest_discover_tests(test_e2e_large_folder DISCOVERY_MODE PRE_TEST TEST_PREFIX "test_e2e_large_folder."
                     PROPERTIES LABELS e2e RESOURCE_LOCK x11_display TIMEOUT 300
                                ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
