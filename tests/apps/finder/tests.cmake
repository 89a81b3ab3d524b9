# The file-name search tool: index, queries and live updates without a display; the program
# itself under its own X server.
lz_add_test(test_finder_core LABEL core
  SOURCES apps/finder/FinderQueryTest.cpp apps/finder/FinderIndexTest.cpp apps/finder/FinderWatcherTest.cpp
  LIBS lz_finder_core)
lz_add_test(test_finder_e2e LABEL e2e SOURCES apps/finder/FinderE2ETest.cpp LIBS lz_finder_core lz_test_process)
target_compile_definitions(test_finder_e2e PRIVATE EVERYTHING_EXE="$<TARGET_FILE:everything>")
add_dependencies(test_finder_e2e everything)
# The search tool's fuzz targets, each replayed over its seed corpus (until tests/fuzz
# registers them with lz_add_fuzz_target).
foreach(target IN ITEMS Index Query)
  string(TOLOWER ${target} corpus)
  lz_add_test(test_finder_fuzz_${corpus} LABEL core
    SOURCES apps/finder/FuzzReplayMain.cpp fuzz/Finder${target}Fuzz.cpp LIBS lz_finder_core)
  target_compile_definitions(test_finder_fuzz_${corpus} PRIVATE
    LZ_FUZZ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/finder_${corpus}")
endforeach()
