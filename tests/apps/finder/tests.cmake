# The file-name search tool: index, queries and live updates without a display; the program
# itself under its own X server.
lz_add_test(test_finder_core LABEL core
  SOURCES apps/finder/FinderQueryTest.cpp apps/finder/FinderIndexTest.cpp apps/finder/FinderWatcherTest.cpp
  LIBS lz_finder_core)
lz_add_test(test_finder_e2e LABEL e2e SOURCES apps/finder/FinderE2ETest.cpp LIBS lz_finder_core lz_test_process)
target_compile_definitions(test_finder_e2e PRIVATE EVERYTHING_EXE="$<TARGET_FILE:everything>")
add_dependencies(test_finder_e2e everything)
