# Folder tabs and document operations.
lz_add_test(test_folders_core LABEL core
  SOURCES workspace/FolderTabsTest.cpp workspace/ClipboardFilesTest.cpp workspace/DocumentOperationsTest.cpp
          workspace/OfficeDocumentsTest.cpp workspace/WorkspaceFolderTabsTest.cpp workspace/FileCopyTest.cpp
  LIBS lz_core lz_test_process)

lz_add_test(test_folders_gui LABEL gui
  SOURCES workspace/FolderTabsControllerTest.cpp
  LIBS lz_gui lz_qt_test_main)

lz_add_test(test_folders_e2e LABEL e2e
  SOURCES workspace/ClipboardE2ETest.cpp
  LIBS lz_gui lz_qt_test_main)

# File operations on folder tabs in the real program under X (the e2e library is defined with
# the end-to-end tests).
include(GoogleTest)
add_executable(test_e2e_file_operations workspace/FileOperationsE2ETest.cpp)
target_link_libraries(test_e2e_file_operations PRIVATE lz_e2e_session lz_core GTest::gtest_main lz_warnings)
gtest_discover_tests(test_e2e_file_operations DISCOVERY_MODE PRE_TEST TEST_PREFIX "test_e2e_file_operations."
                     PROPERTIES LABELS e2e RESOURCE_LOCK x11_display TIMEOUT 300
                                ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
