/*
 * Test helpers that append a memo through saveMemo, with a body derived from its title and an
 * optional armed alarm, and that read back the titles in list order.
 */
#pragma once

#include <gtest/gtest.h>

#include "memo/MemoRecord.h"
#include "platform/fake/FakeMemoryRecordTable.h"

namespace lz::test {

// Appends a memo; `alarm` given means armed.
inline void addMemo(RecordTable& table, const std::string& title, std::optional<MemoAlarm> alarm = std::nullopt,
                    DateTime savedAt = {2026, 1, 2, 3, 4, 5}) {
  // Without an alarm the memo is stored disarmed with default MemoAlarm numbers; the ASSERT stops
  // the calling test if the save fails.
  MemoRecord memo;
  memo.title = title;
  memo.body = title + " body";
  memo.savedAt = savedAt;
  memo.alarmArmed = alarm.has_value();
  memo.alarm = alarm.value_or(MemoAlarm{});
  ASSERT_TRUE(saveMemo(table, 0, memo));
}

inline std::vector<std::string> titlesOf(RecordTable& table) {
  std::vector<std::string> titles;
  for (const auto& row : memoListRows(table)) titles.push_back(row.title);
  return titles;
}

}  // namespace lz::test
