# Folder tabs and document operations.
lz_add_test(test_folders_core LABEL core
  SOURCES workspace/FolderTabsTest.cpp workspace/ClipboardFilesTest.cpp workspace/DocumentOperationsTest.cpp
          workspace/OfficeDocumentsTest.cpp workspace/WorkspaceFolderTabsTest.cpp
  LIBS lz_core lz_test_process)

lz_add_test(test_folders_gui LABEL gui
  SOURCES workspace/FolderTabsControllerTest.cpp
  LIBS lz_gui lz_qt_test_main)

lz_add_test(test_folders_e2e LABEL e2e
  SOURCES workspace/ClipboardE2ETest.cpp
  LIBS lz_gui lz_qt_test_main)
