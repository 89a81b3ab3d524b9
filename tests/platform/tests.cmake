lz_add_test(test_platform_text LABEL core SOURCES platform/TextCodecTest.cpp platform/TextToolsTest.cpp LIBS lz_core)
lz_add_test(test_platform_linux LABEL platform SOURCES platform/RuntimeFolderTest.cpp platform/LinuxProcessesTest.cpp
            LIBS lz_platform GTest::gtest_main)
# The platform edge on a 200 % screen (its own main sets the scale before Qt starts).
lz_add_test(test_platform_scaled LABEL gui SOURCES platform/ScaledScreenTest.cpp LIBS lz_gui Qt6::Widgets)
