lz_add_test(test_search_core LABEL core
  SOURCES search/FileNameWalkerTest.cpp search/MountTableTest.cpp search/SearchPageTest.cpp search/ResultRowsTest.cpp
  LIBS lz_core)
lz_add_test(test_search_gui LABEL gui SOURCES search/SearchPageControllerTest.cpp LIBS lz_gui lz_qt_test_main)
