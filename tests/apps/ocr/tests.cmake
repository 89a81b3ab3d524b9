# The text-recognition tool: its text clean-up and settings, the command-line mode on rendered
# pictures, and the resident tool driven by real keys and pointer under X.
lz_add_test(test_ocr_core LABEL core SOURCES apps/ocr/OcrCoreTest.cpp LIBS lz_ocr_core)

lz_add_test(test_ocr_cli LABEL gui SOURCES apps/ocr/OcrCliTest.cpp LIBS Qt6::Gui lz_qt_test_main)
target_compile_definitions(test_ocr_cli PRIVATE DEDUD_EXE="$<TARGET_FILE:dedud>")
add_dependencies(test_ocr_cli dedud)

lz_add_test(test_ocr_e2e LABEL e2e SOURCES apps/ocr/OcrE2ETest.cpp LIBS Qt6::Widgets Qt6::Test lz_core)
target_compile_definitions(test_ocr_e2e PRIVATE DEDUD_EXE="$<TARGET_FILE:dedud>")
add_dependencies(test_ocr_e2e dedud)
