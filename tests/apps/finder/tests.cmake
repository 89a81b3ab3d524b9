# The file-name search tool: index, queries and live updates without a display; the program
# itself under its own X server.
lz_add_test(test_finder_core LABEL core
  SOURCES apps/finder/FinderQueryTest.cpp apps/finder/FinderIndexTest.cpp apps/finder/FinderWatcherTest.cpp
  LIBS lz_finder_core)
