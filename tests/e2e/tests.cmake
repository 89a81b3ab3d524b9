# End-to-end tests: the real program under X, driven by real pointer and key events
# (see e2e/DesktopSession.h). Every TEST is its own ctest test, labelled e2e, sharing the one
# X server of a run with the other e2e tests.
include(GoogleTest)

add_library(lz_e2e_session STATIC e2e/DesktopSession.cpp e2e/PanelSteps.cpp)
target_include_directories(lz_e2e_session PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lz_e2e_session PUBLIC lz_test_process lz_warnings GTest::gtest PkgConfig::XCB)
target_compile_definitions(lz_e2e_session PRIVATE LZ_PROGRAM="$<TARGET_FILE:lanzhou-toolbox>"
                           LZ_E2E_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/e2e-artifacts")
add_dependencies(lz_e2e_session lanzhou-toolbox)

function(lz_add_e2e_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE lz_e2e_session GTest::gtest_main lz_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
                       PROPERTIES LABELS e2e RESOURCE_LOCK x11_display TIMEOUT 300
                                  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
endfunction()

lz_add_e2e_test(test_e2e_faults e2e/PanelFaultsE2ETest.cpp)
lz_add_e2e_test(test_e2e_day e2e/OrdinaryDayE2ETest.cpp)

# Opening, adding and copying files; drops come from a stand-in file manager's drag.
lz_add_e2e_test(test_e2e_files e2e/FilesE2ETest.cpp)
target_link_libraries(test_e2e_files PRIVATE lz_core)
target_compile_definitions(test_e2e_files PRIVATE LZ_DRAG_SOURCE="$<TARGET_FILE:lz_drag_source>")
add_dependencies(test_e2e_files lz_drag_source)
lz_add_e2e_test(test_e2e_reminders e2e/RemindersE2ETest.cpp)
# Seeds the memo table before the program starts.
target_link_libraries(test_e2e_reminders PRIVATE lz_core)
lz_add_e2e_test(test_e2e_settings e2e/SettingsE2ETest.cpp)
# File modes, leftovers of killed writes and a runtime folder taken by another user.
lz_add_e2e_test(test_e2e_privacy e2e/PrivacyE2ETest.cpp)
target_link_libraries(test_e2e_privacy PRIVATE lz_core)

# The memo alarm and the volume balloon with a private PulseAudio (and without one).
lz_add_e2e_test(test_e2e_alarm_sound e2e/AlarmSoundE2ETest.cpp)
target_link_libraries(test_e2e_alarm_sound PRIVATE lz_core)
# Enter and Escape in the shutdown windows, memo saves that cannot be kept, an alarm armed for now.
lz_add_e2e_test(test_e2e_safe_answers e2e/SafeAnswersE2ETest.cpp)
# The updater ending without installing: a closed window, a refused download.
lz_add_e2e_test(test_e2e_updater_ends e2e/UpdaterEndsE2ETest.cpp)
target_link_libraries(test_e2e_updater_ends PRIVATE lz_core)
target_compile_definitions(test_e2e_updater_ends PRIVATE LZ_UPDATER_PATH="$<TARGET_FILE:lanzhou-updater>"
                           LZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(test_e2e_updater_ends lanzhou-updater)

# Ending from outside: termination signals, a killed panel, the clipboard handed to a manager.
add_executable(lz_clipboard_keeper support/ClipboardKeeper.cpp)
target_link_libraries(lz_clipboard_keeper PRIVATE PkgConfig::XCB lz_warnings)
lz_add_e2e_test(test_e2e_ending e2e/EndingE2ETest.cpp)
target_compile_definitions(test_e2e_ending PRIVATE LZ_CLIPBOARD_KEEPER="$<TARGET_FILE:lz_clipboard_keeper>")
add_dependencies(test_e2e_ending lz_clipboard_keeper)

# An X server of a test's own, for screen sizes the shared one does not have.
add_library(lz_own_display STATIC support/OwnDisplay.cpp)
target_include_directories(lz_own_display PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lz_own_display PUBLIC lz_test_process PkgConfig::XCB lz_warnings)
target_compile_definitions(lz_own_display PRIVATE LZ_OPENBOX_RC="${CMAKE_CURRENT_SOURCE_DIR}/e2e/openbox-rc.xml")
# The panel at 200 %.
lz_add_e2e_test(test_e2e_scaled e2e/ScaledScreenE2ETest.cpp)
target_link_libraries(test_e2e_scaled PRIVATE lz_own_display)
# A window manager's habits: show desktop, quick clicks, stacking changes.
lz_add_e2e_test(test_e2e_wm e2e/WindowManagerE2ETest.cpp)

# The global keys beside another program (tests/keys).
include(${CMAKE_CURRENT_SOURCE_DIR}/keys/tests.cmake)
