lz_add_test(test_memo_core LABEL core
  SOURCES memo/MemoBodyTest.cpp memo/MemoRecordTest.cpp memo/MemoPasswordTest.cpp memo/MemoCommandsTest.cpp
          memo/MemoEditorTest.cpp memo/AlarmClockTest.cpp
  LIBS lz_core)

lz_add_test(test_memo_gui LABEL gui
  SOURCES memo/MemoControllerTest.cpp
  LIBS lz_gui lz_qt_test_main)
