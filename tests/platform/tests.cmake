lz_add_test(test_platform_text LABEL core SOURCES platform/TextCodecTest.cpp platform/TextToolsTest.cpp LIBS lz_core)
lz_add_test(test_platform_linux LABEL platform SOURCES platform/RuntimeFolderTest.cpp platform/LinuxProcessesTest.cpp
            LIBS lz_platform GTest::gtest_main)
