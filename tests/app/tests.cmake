lz_add_test(test_app_e2e LABEL e2e SOURCES app/StartupE2ETest.cpp LIBS lz_test_process)
target_compile_definitions(test_app_e2e PRIVATE LZ_PROGRAM="$<TARGET_FILE:lanzhou-toolbox>")
add_dependencies(test_app_e2e lanzhou-toolbox)
