lz_add_test(test_updater_worker LABEL core SOURCES updater/UpdateWorkerTest.cpp updater/ConfigIniStoreTest.cpp
            LIBS lz_core)
