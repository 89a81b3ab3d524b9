# Tabvelo: readers, query and exports without a display; the window driven under Xvfb.
# Fixtures are written and exports checked by the system's Python with openpyxl.
find_program(LZ_SHEET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

lz_add_test(test_sheet_core LABEL core SOURCES apps/sheet/SheetCoreTest.cpp LIBS tabvelo_core lz_test_process)
target_compile_definitions(test_sheet_core PRIVATE LZ_PYTHON="${LZ_SHEET_PYTHON}")

# The window under its own Xvfb, driven with xdotool; the program answers a read-only probe.
lz_add_test(test_sheet_e2e LABEL e2e SOURCES apps/sheet/TabveloE2ETest.cpp LIBS lz_test_process)
target_compile_definitions(test_sheet_e2e PRIVATE LZ_PYTHON="${LZ_SHEET_PYTHON}" TABVELO_EXE="$<TARGET_FILE:tabvelo>")
add_dependencies(test_sheet_e2e tabvelo)
