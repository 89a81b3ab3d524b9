lz_add_test(test_tools_unzip LABEL core SOURCES tools/SafeUnzipTest.cpp LIBS lz_core)
