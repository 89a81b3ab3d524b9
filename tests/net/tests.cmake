lz_add_test(test_net_text LABEL core SOURCES net/TextOperationsTest.cpp net/VersionFeedTest.cpp net/MakeFeedTest.cpp
            LIBS lz_core lz_test_process)
lz_add_test(test_net_http LABEL core SOURCES net/HttpClientTest.cpp net/DownloaderTest.cpp net/VersionCheckTest.cpp
            LIBS lz_core)
lz_add_test(test_net_version_thread LABEL gui SOURCES net/VersionCheckThreadTest.cpp LIBS lz_gui lz_qt_test_main)

# The panel's start maps neither libcurl nor Qt Multimedia (end to end, under X). Built like
# the tests of tests/e2e, whose library it uses.
include(GoogleTest)
add_executable(test_net_lazy_e2e net/LazyLibrariesE2ETest.cpp)
target_link_libraries(test_net_lazy_e2e PRIVATE lz_e2e_session GTest::gtest_main lz_warnings)
target_compile_definitions(test_net_lazy_e2e PRIVATE LZ_PROGRAM="$<TARGET_FILE:lanzhou-toolbox>")
gtest_discover_tests(test_net_lazy_e2e DISCOVERY_MODE PRE_TEST TEST_PREFIX "test_net_lazy_e2e."
                     PROPERTIES LABELS e2e RESOURCE_LOCK x11_display TIMEOUT 300
                                ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
