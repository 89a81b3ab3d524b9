lz_add_test(test_shell_core LABEL core
  SOURCES shell/MainWindowLayoutTest.cpp shell/ColourStyleTest.cpp shell/HotkeyDispatchTest.cpp
          shell/DesktopIntegrationTest.cpp shell/PanelTest.cpp
  LIBS lz_core)
lz_add_test(test_shell_gui LABEL gui SOURCES shell/MainWindowTest.cpp LIBS lz_gui lz_qt_test_main)
