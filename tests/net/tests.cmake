lz_add_test(test_net_text LABEL core SOURCES net/TextOperationsTest.cpp net/VersionFeedTest.cpp net/MakeFeedTest.cpp
            LIBS lz_core lz_test_process)
lz_add_test(test_net_http LABEL core SOURCES net/HttpClientTest.cpp net/DownloaderTest.cpp net/VersionCheckTest.cpp
            LIBS lz_core)
lz_add_test(test_net_version_thread LABEL gui SOURCES net/VersionCheckThreadTest.cpp LIBS lz_gui lz_qt_test_main)
