lz_add_test(test_platform_text LABEL core SOURCES platform/TextCodecTest.cpp platform/TextToolsTest.cpp LIBS lz_core)
