# The screenshot tool: its settings logic, and the real program under X.
lz_add_test(test_doziz_settings LABEL core SOURCES apps/screenshot/DozizSettingsTest.cpp LIBS doziz_logic)
lz_add_test(test_doziz_e2e LABEL e2e SOURCES apps/screenshot/DozizE2ETest.cpp LIBS lz_test_process)
target_compile_definitions(test_doziz_e2e PRIVATE DOZIZ_EXE="$<TARGET_FILE:doziz>")
add_dependencies(test_doziz_e2e doziz)
