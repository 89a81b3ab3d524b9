lz_add_test(test_updater_worker LABEL core SOURCES updater/UpdateWorkerTest.cpp updater/UpdateChainTest.cpp
            LIBS lz_core)
lz_add_test(test_updater_window LABEL gui SOURCES updater/UpdaterWindowTest.cpp
            LIBS lz_updater_view lz_gui lz_qt_test_main)
target_compile_definitions(test_updater_window PRIVATE LZ_UPDATER_PATH="$<TARGET_FILE:lanzhou-updater>")
