lz_add_test(test_search_core LABEL core
  SOURCES search/FileNameWalkerTest.cpp search/MountTableTest.cpp search/SearchPageTest.cpp
  LIBS lz_core)
