# Files of the memo module: the memo table and list, the editor, the password and the alarm
# and header clock. Logic in lz_core, windows in lz_gui.
target_sources(lz_core PRIVATE
  memo/AlarmClock.cpp
  memo/MemoBody.cpp
  memo/MemoCommands.cpp
  memo/MemoEditor.cpp
  memo/MemoPassword.cpp
  memo/MemoRecord.cpp
  memo/RingTone.cpp
)

target_sources(lz_gui PRIVATE
  memo/MemoController.cpp
  memo/MemoWindow.cpp
)
