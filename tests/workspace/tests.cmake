lz_add_test(test_workspace_core LABEL core
  SOURCES workspace/ShellLinkTest.cpp workspace/ToolsListTest.cpp workspace/ItemListTest.cpp workspace/ListSortTest.cpp workspace/FileServicesTest.cpp workspace/FilePicturesTest.cpp
          workspace/DesktopEntryTest.cpp workspace/LaunchingTest.cpp workspace/FileKindTest.cpp
  LIBS lz_core)

lz_add_test(test_workspace_gui LABEL gui
  SOURCES workspace/WorkspaceControllerTest.cpp workspace/LinuxWorkspacePlatformTest.cpp workspace/WorkspaceTabsTest.cpp workspace/TranslationsTest.cpp
  LIBS lz_gui lz_qt_test_main)

# A file manager's drag for end-to-end tests: drags the given files from a small window.
add_executable(lz_drag_source workspace/DragSource.cpp)
target_link_libraries(lz_drag_source PRIVATE Qt6::Widgets lz_warnings)
