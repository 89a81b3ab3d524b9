#pragma once

#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/RecordTable.h"

namespace lz {

// Field names of the memo table `db`, in table order.
inline constexpr const char kMemoBodyField[] = "正文";
inline constexpr const char kMemoTitleField[] = "标题";
inline constexpr const char kMemoSavedAtField[] = "时间";
inline constexpr const char kMemoAlarmArmedField[] = "闹铃";
inline constexpr const char kMemoAlarmMonthField[] = "月闹铃";
inline constexpr const char kMemoAlarmDayField[] = "日闹铃";
inline constexpr const char kMemoAlarmHourField[] = "时闹铃";
inline constexpr const char kMemoAlarmMinuteField[] = "分闹铃";

// Width of 标题 in GB18030 bytes.
inline constexpr std::size_t kMemoTitleBytes = 50;

// An alarm has no year: it rings whenever its month, day, hour and minute come round.
struct MemoAlarm {
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
};

struct MemoRecord {
  std::string title;
  std::string body;  // unpacked text
  DateTime savedAt;
  bool alarmArmed = false;
  MemoAlarm alarm;  // meaningful only while armed
};

// One number per alarm minute of the year: minute + 100 hour + 10 000 day + 1 000 000 month.
int alarmKey(const MemoAlarm& alarm);

// The table's current record as a memo.
MemoRecord readCurrentMemo(const RecordTable& table);

// Writes a memo into record `record`, or into a new record when `record` is 0. With the alarm
// off only 闹铃 is cleared and the four alarm numbers keep their values. True only when every
// field was written.
[[nodiscard]] bool saveMemo(RecordTable& table, int record, const MemoRecord& memo);

// Column 0 of the memo list: "2024年3月5日" followed by "14时7分9秒", "14时7分" or "14时"
// down to the last part that is not zero; no leading zeros.
std::string memoDateText(const DateTime& moment);

struct MemoListRow {
  bool alarmMarker = false;
  std::string dateText;
  std::string title;
};

// The rows of the memo list, one per record in record order (row i shows record i + 1).
std::vector<MemoListRow> memoListRows(RecordTable& table);

// Puts the table's current record back when a walk over the table ends, so that no walk
// changes which record the selected memo is.
class CurrentRecordKeeper {
 public:
  explicit CurrentRecordKeeper(RecordTable& table) : m_table(table), m_record(table.current()) {}
  ~CurrentRecordKeeper() {
    if (m_record > 0) m_table.goTo(m_record);
  }
  CurrentRecordKeeper(const CurrentRecordKeeper&) = delete;
  CurrentRecordKeeper& operator=(const CurrentRecordKeeper&) = delete;

 private:
  RecordTable& m_table;
  int m_record;
};

}  // namespace lz
