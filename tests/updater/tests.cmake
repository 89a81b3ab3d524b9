lz_add_test(test_updater_worker LABEL core SOURCES updater/UpdateWorkerTest.cpp updater/UpdateChainTest.cpp
            LIBS lz_core)
lz_add_test(test_updater_window LABEL gui SOURCES updater/UpdaterWindowTest.cpp
            LIBS lz_updater_view lz_gui lz_qt_test_main)
target_compile_definitions(test_updater_window PRIVATE LZ_UPDATER_PATH="$<TARGET_FILE:lanzhou-updater>")
# The whole update through the real windows: a feed from scripts/make-feed.py on a local HTTPS
# server, the program and its updater answered with real key presses.
lz_add_test(test_updater_e2e LABEL e2e SOURCES updater/UpdateE2ETest.cpp LIBS lz_test_process)
target_compile_definitions(test_updater_e2e PRIVATE LZ_PROGRAM="$<TARGET_FILE:lanzhou-toolbox>")
add_dependencies(test_updater_e2e lanzhou-toolbox)
