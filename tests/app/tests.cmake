lz_add_test(test_app_e2e LABEL e2e SOURCES app/StartupE2ETest.cpp LIBS lz_test_process)
target_compile_definitions(test_app_e2e PRIVATE LZ_PROGRAM="$<TARGET_FILE:lanzhou-toolbox>")
add_dependencies(test_app_e2e lanzhou-toolbox)

lz_add_test(test_app_root LABEL gui SOURCES app/ApplicationTest.cpp LIBS lz_gui lz_qt_test_main)
# Leaks are reported here: the whole program is built and torn down in this test.
set_tests_properties(test_app_root PROPERTIES ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;QT_QPA_PLATFORM=offscreen")

lz_add_test(test_app_avatar LABEL core SOURCES app/AvatarHandlersTest.cpp LIBS lz_core)
target_include_directories(test_app_avatar PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
