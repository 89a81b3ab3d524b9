/*
 * Maps memos to the fields of the record table and back, and builds the rows of the memo list.
 * readCurrentMemo reads whichever record is current. saveMemo brackets its writes with
 * beginChanges and commitChanges and rolls them back on any failure. memoListRows walks every
 * record and uses CurrentRecordKeeper to restore the current record afterwards.
 */
#include "memo/MemoRecord.h"

#include <cstdio>

#include "memo/MemoBody.h"

namespace lz {

int alarmKey(const MemoAlarm& alarm) {
  // Each part takes two decimal digits, so keys sort by month, day, hour and minute; 3/5 14:07
  // gives 7 + 1400 + 50000 + 3000000 = 3051407.
  return alarm.minute + 100 * alarm.hour + 10'000 * alarm.day + 1'000'000 * alarm.month;
}

MemoRecord readCurrentMemo(const RecordTable& table) {
  MemoRecord memo;
  memo.title = table.readText(kMemoTitleField);
  memo.body = unpackMemoBody(table.readBytes(kMemoBodyField));
  memo.savedAt = table.readDateTime(kMemoSavedAtField);
  memo.alarmArmed = table.readLogical(kMemoAlarmArmedField);
  memo.alarm = {table.readInt(kMemoAlarmMonthField), table.readInt(kMemoAlarmDayField),
                table.readInt(kMemoAlarmHourField), table.readInt(kMemoAlarmMinuteField)};
  return memo;
}

bool saveMemo(RecordTable& table, int record, const MemoRecord& memo) {
  // The body is packed before any change begins, so a body that cannot be packed leaves the table
  // untouched.
  auto body = packMemoBody(memo.body);
  if (!body) return false;
  if (!table.beginChanges()) return false;
  // The && chain stops at the first write that fails; record 0 appends a blank record and writes
  // into it.
  bool written = (record == 0 ? table.appendBlank() : table.goTo(record)) &&
                 table.writeText(kMemoTitleField, memo.title) && table.writeBytes(kMemoBodyField, *body) &&
                 table.writeDateTime(kMemoSavedAtField, memo.savedAt) &&
                 table.writeLogical(kMemoAlarmArmedField, memo.alarmArmed);
  // With the alarm off the four alarm fields are not written.
  if (written && memo.alarmArmed) {
    written = table.writeInt(kMemoAlarmMonthField, memo.alarm.month) &&
              table.writeInt(kMemoAlarmDayField, memo.alarm.day) &&
              table.writeInt(kMemoAlarmHourField, memo.alarm.hour) &&
              table.writeInt(kMemoAlarmMinuteField, memo.alarm.minute);
  }
  if (written && table.commitChanges()) return true;
  // Nothing of a save that could not be written whole stays behind.
  table.rollbackChanges();
  return false;
}

std::string memoDateText(const DateTime& moment) {
  char text[96];
  // used is the length of the date part, so the time part is written straight after it.
  int used = std::snprintf(text, sizeof text, "%d年%d月%d日", moment.year, moment.month, moment.day);
  char* rest = text + used;
  std::size_t room = sizeof text - static_cast<std::size_t>(used);
  // 14:07:00 gives "14时7分", 14:00:09 gives "14时0分9秒", and midnight gives the date alone.
  if (moment.second != 0)
    std::snprintf(rest, room, "%d时%d分%d秒", moment.hour, moment.minute, moment.second);
  else if (moment.minute != 0)
    std::snprintf(rest, room, "%d时%d分", moment.hour, moment.minute);
  else if (moment.hour != 0)
    std::snprintf(rest, room, "%d时", moment.hour);
  return text;
}

std::vector<MemoListRow> memoListRows(RecordTable& table) {
  // The walk moves the current record, and the keeper puts it back when the function returns.
  CurrentRecordKeeper keeper(table);
  std::vector<MemoListRow> rows;
  int count = table.recordCount();
  rows.reserve(static_cast<std::size_t>(count));
  for (int n = 1; n <= count; ++n) {
    // A record that cannot be reached ends the walk, so row i still shows record i + 1.
    if (!table.goTo(n)) break;
    rows.push_back({table.readLogical(kMemoAlarmArmedField), memoDateText(table.readDateTime(kMemoSavedAtField)),
                    table.readText(kMemoTitleField)});
  }
  return rows;
}

}  // namespace lz
