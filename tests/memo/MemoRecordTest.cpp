/*
 * Checks the memo record helpers on the in-memory fake table. It covers the date text, which is
 * cut after its last non-zero part, and the list rows built from every record. It also covers
 * saveMemo writing fields, keeping the alarm numbers or reporting a failed write.
 */
#include <gtest/gtest.h>

#include "MemoTestTable.h"
#include "memo/MemoRecord.h"

namespace lz {
namespace {

// The text stops at the last non-zero of hour, minute and second, so 14:00:00 ends at the hour,
// while 00:00:09 still writes the zero hour and minute before the seconds.
TEST(MemoRecord, DateTextStopsAtTheLastPartThatIsNotZero) {
  struct Case {
    DateTime moment;
    const char* expected;
  };
  for (const auto& c : std::vector<Case>{
           {{2024, 3, 5, 0, 0, 0}, "2024年3月5日"},
           {{2024, 3, 5, 14, 0, 0}, "2024年3月5日14时"},
           {{2024, 3, 5, 14, 7, 0}, "2024年3月5日14时7分"},
           {{2024, 3, 5, 14, 7, 9}, "2024年3月5日14时7分9秒"},
           {{2024, 12, 31, 0, 0, 9}, "2024年12月31日0时0分9秒"},
           {{2024, 12, 31, 0, 5, 0}, "2024年12月31日0时5分"},
       })
    EXPECT_EQ(memoDateText(c.moment), c.expected);
}

// goTo(2) comes before the listing: memoListRows must walk every record yet leave the current
// record where it was.
TEST(MemoRecord, ListRowsFollowRecordOrderAndLeaveTheCurrentRecord) {
  FakeMemoryRecordTable table(memoTableLayout());
  test::addMemo(table, "甲", MemoAlarm{3, 5, 14, 30}, {2024, 3, 5, 0, 0, 0});
  test::addMemo(table, "乙", std::nullopt, {2024, 3, 6, 14, 0, 0});
  // No date is given, so the helper's default savedAt is used; only the title of this row is
  // checked.
  test::addMemo(table, "丙", MemoAlarm{1, 1, 0, 0});
  table.goTo(2);

  auto rows = memoListRows(table);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].title, "甲");
  EXPECT_TRUE(rows[0].alarmMarker);
  EXPECT_EQ(rows[0].dateText, "2024年3月5日");
  EXPECT_EQ(rows[1].title, "乙");
  EXPECT_FALSE(rows[1].alarmMarker);
  EXPECT_EQ(rows[1].dateText, "2024年3月6日14时");
  EXPECT_EQ(rows[2].title, "丙");
  EXPECT_EQ(table.current(), 2);
}

TEST(MemoRecord, SavingWithTheAlarmOffKeepsTheAlarmNumbers) {
  FakeMemoryRecordTable table(memoTableLayout());
  test::addMemo(table, "memo", MemoAlarm{12, 31, 23, 59});
  MemoRecord edited;
  edited.title = "memo 2";
  edited.body = "新的正文";
  edited.alarmArmed = false;
  // These numbers are ignored because the alarm is off: the stored alarm still compares equal to
  // 12-31 23:59 through alarmKey.
  edited.alarm = {1, 1, 1, 1};
  ASSERT_TRUE(saveMemo(table, 1, edited));

  table.goTo(1);
  MemoRecord stored = readCurrentMemo(table);
  EXPECT_EQ(stored.title, "memo 2");
  EXPECT_EQ(stored.body, "新的正文");
  EXPECT_FALSE(stored.alarmArmed);
  EXPECT_EQ(alarmKey(stored.alarm), alarmKey({12, 31, 23, 59}));
}

// With failWrites set, every save must report false, whether it edits record 1, appends with
// record 0 or names a record that does not exist.
TEST(MemoRecord, SaveReportsAnyFieldThatWasNotWritten) {
  FakeMemoryRecordTable table(memoTableLayout());
  test::addMemo(table, "memo");
  table.failWrites = true;
  MemoRecord memo;
  memo.title = "x";
  EXPECT_FALSE(saveMemo(table, 1, memo));
  // Record 0 asks for an append; the failed write must not leave an empty record behind, so the
  // count stays 1.
  EXPECT_FALSE(saveMemo(table, 0, memo));
  EXPECT_EQ(table.recordCount(), 1) << "no blank record left behind";
  EXPECT_FALSE(saveMemo(table, 7, memo));  // no such record
}

}  // namespace
}  // namespace lz
