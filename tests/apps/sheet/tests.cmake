# Tabvelo: readers, query and exports without a display; the window driven under Xvfb.
# Fixtures are written and exports checked by the system's Python with openpyxl.
find_program(LZ_SHEET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

lz_add_test(test_sheet_core LABEL core SOURCES apps/sheet/SheetCoreTest.cpp LIBS tabvelo_core lz_test_process)
target_compile_definitions(test_sheet_core PRIVATE LZ_PYTHON="${LZ_SHEET_PYTHON}")
