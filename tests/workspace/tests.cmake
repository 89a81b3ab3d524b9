lz_add_test(test_workspace_core LABEL core
  SOURCES workspace/ShellLinkTest.cpp workspace/ToolsListTest.cpp workspace/ItemListTest.cpp workspace/ListSortTest.cpp workspace/FileServicesTest.cpp workspace/FilePicturesTest.cpp
          workspace/DesktopEntryTest.cpp workspace/LaunchingTest.cpp workspace/FileKindTest.cpp
  LIBS lz_core)

lz_add_test(test_workspace_gui LABEL gui
  SOURCES workspace/WorkspaceControllerTest.cpp workspace/LinuxWorkspacePlatformTest.cpp workspace/WorkspaceTabsTest.cpp
  LIBS lz_gui lz_qt_test_main)
