lz_add_test(test_memo_core LABEL core
  SOURCES memo/MemoBodyTest.cpp memo/MemoRecordTest.cpp memo/MemoPasswordTest.cpp memo/MemoCommandsTest.cpp
          memo/MemoEditorTest.cpp memo/AlarmClockTest.cpp
          memo/MemoSqliteTest.cpp memo/RingToneTest.cpp
  LIBS lz_core)

lz_add_test(test_memo_gui LABEL gui
  SOURCES memo/MemoControllerTest.cpp
  LIBS lz_gui lz_qt_test_main)

# A kill -9 in the middle of saving: a helper saves in a loop until the test kills it.
add_executable(memo_save_loop memo/MemoSaveLoop.cpp)
target_link_libraries(memo_save_loop PRIVATE lz_core lz_warnings)
lz_add_test(test_memo_crash LABEL core SOURCES memo/MemoCrashTest.cpp LIBS lz_core lz_test_process)
target_compile_definitions(test_memo_crash PRIVATE LZ_MEMO_SAVE_LOOP="$<TARGET_FILE:memo_save_loop>")
add_dependencies(test_memo_crash memo_save_loop)

lz_add_test(test_memo_clock LABEL platform SOURCES memo/LinuxClockTest.cpp LIBS lz_platform GTest::gtest_main)
