#include "memo/AlarmClock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/AppState.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoRecord.h"
#include "platform/Clock.h"
#include "platform/RecordTable.h"
#include "platform/SoundPlayer.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"

namespace lz {
namespace {

const char* weekdayName(const DateTime& moment) {
  static const char* const names[] = {"日", "一", "二", "三", "四", "五", "六"};
  return names[weekdayOf(moment)];
}

}  // namespace

std::string alarmHourText(int hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", hour);
  return text;
}

std::string alarmMinuteText(int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", minute);
  return text;
}

std::string headerCaption(const DateTime& now, std::string_view hourText, std::string_view minuteText) {
  char date[64];
  std::snprintf(date, sizeof date, "%d年%d月%d日 星期%s ", now.year, now.month, now.day, weekdayName(now));
  std::string caption = date;
  caption.append(hourText).append("时").append(minuteText).append("分");
  return caption;
}

std::string bootMomentText(const DateTime& now, std::int64_t uptimeMs) {
  std::tm parts{};
  parts.tm_year = now.year - 1900;
  parts.tm_mon = now.month - 1;
  parts.tm_mday = now.day;
  parts.tm_hour = now.hour;
  parts.tm_min = now.minute;
  parts.tm_sec = now.second;
  parts.tm_isdst = -1;
  std::time_t present = std::mktime(&parts);
  if (present == static_cast<std::time_t>(-1)) return {};
  std::time_t boot = present - static_cast<std::time_t>(uptimeMs / 1000);
  std::tm local{};
  if (localtime_r(&boot, &local) == nullptr) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string bootLine(std::string_view bootMoment, const std::vector<std::string>& ipv4Addresses) {
  std::string line = "开机：";
  line.append(bootMoment).append("  本机IP：");
  constexpr std::size_t kAddressesTaken = 10;
  if (ipv4Addresses.empty())
    line.append("无");
  else
    line.append(ipv4Addresses[std::min(ipv4Addresses.size(), kAddressesTaken) - 1]);
  return line;
}

AlarmClock::AlarmClock(RecordTable* table, Clock& clock, Ui& ui, SoundPlayer& sound, const AppState& state,
                       MemoDialogs& dialogs, std::function<void(const std::string&)> setHeaderCaption)
    : m_table(table),
      m_clock(clock),
      m_ui(ui),
      m_sound(sound),
      m_state(state),
      m_dialogs(dialogs),
      m_setHeaderCaption(std::move(setHeaderCaption)) {}

std::string AlarmClock::startCaption() {
  return headerCaption(m_clock.localNow(), m_hourText, m_minuteText);
}

void AlarmClock::tick() {
  DateTime now = m_clock.localNow();
  m_hourText = alarmHourText(now.hour);
  m_minuteText = alarmMinuteText(now.minute);
  if (m_setHeaderCaption) m_setHeaderCaption(headerCaption(now, m_hourText, m_minuteText));
  if (m_table != nullptr) scan(now);
}

void AlarmClock::scan(const DateTime& now) {
  RecordTable& table = *m_table;
  CurrentRecordKeeper keeper(table);
  // One indexed query per tick; only armed memos are read.
  for (int record : table.recordsWhere(kMemoAlarmArmedField)) {
    // A nested tick under an earlier alarm's box may have rung this one already.
    if (!table.goTo(record) || !table.readLogical(kMemoAlarmArmedField)) continue;
    MemoAlarm stored{table.readInt(kMemoAlarmMonthField), table.readInt(kMemoAlarmDayField),
                     table.readInt(kMemoAlarmHourField), table.readInt(kMemoAlarmMinuteField)};
    MemoAlarm present{now.month, now.day, static_cast<int>(textToInteger(m_hourText)),
                      static_cast<int>(textToInteger(m_minuteText))};
    if (alarmKey(stored) == alarmKey(present)) ring();
  }
}

void AlarmClock::ring() {
  // Disarmed before anything is played or shown, so nested ticks cannot ring it again.
  m_table->writeLogical(kMemoAlarmArmedField, false);
  m_sound.playOnce(m_state.ringFile);
  m_dialogs.showMainWindow();
  {
    // The box belongs to the main window, which has just come up on top; it stays there.
    MemoDialogs::Scope scope(m_dialogs, MemoDialogs::OnTop::Keep);
    m_ui.messageBox(kAlarmMessage);
  }
  m_sound.stop();
}

}  // namespace lz
