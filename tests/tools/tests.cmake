lz_add_test(test_tools_unzip LABEL core SOURCES tools/SafeUnzipTest.cpp tools/DownloadJobTest.cpp LIBS lz_core)
lz_add_test(test_tools_download_window LABEL gui SOURCES tools/DownloadWindowTest.cpp LIBS lz_gui lz_qt_test_main)
