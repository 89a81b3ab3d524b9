# The picture resizer: size and naming rules, the resizing of real files, and the window.
lz_add_test(test_resizer_rules LABEL core SOURCES apps/resizer/ResizeRulesTest.cpp LIBS lz_resizer_rules)
lz_add_test(test_resizer_jobs LABEL gui SOURCES apps/resizer/ResizeJobTest.cpp
            LIBS lz_resizer lz_qt_test_main Qt6::Widgets)
# Starts its own X server; pictures are made and measured with ImageMagick.
lz_add_test(test_resizer_e2e LABEL e2e SOURCES apps/resizer/ResizerE2ETest.cpp LIBS lz_test_process)
target_compile_definitions(test_resizer_e2e PRIVATE RESIZER_EXE="$<TARGET_FILE:resizer>"
                           RESIZER_CLI="$<TARGET_FILE:resizer-cli>")
add_dependencies(test_resizer_e2e resizer resizer-cli)
