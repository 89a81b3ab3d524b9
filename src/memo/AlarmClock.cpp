#include "memo/AlarmClock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "memo/MemoDialogs.h"
#include "memo/MemoRecord.h"
#include "platform/Clock.h"
#include "platform/RecordTable.h"
#include "platform/SoundPlayer.h"
#include "platform/Ui.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

const char* weekdayName(const DateTime& moment) {
  static const char* const names[] = {"日", "一", "二", "三", "四", "五", "六"};
  return names[weekdayOf(moment)];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

DateTime civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day, 0, 0, 0};
}

// Seconds since 1970-01-01 00:00 of a local moment, counted as if no day had a time change:
// only differences between nearby moments matter here.
std::int64_t secondsOf(const DateTime& moment) {
  return ((daysFromCivil(moment.year, moment.month, moment.day) * 24 + moment.hour) * 60 + moment.minute) * 60 +
         moment.second;
}

std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
  return value / divisor - (value % divisor < 0 ? 1 : 0);
}

int alarmKeyOfMinute(std::int64_t minute) {
  const std::int64_t days = floorDiv(minute, 1440);
  const int minuteOfDay = static_cast<int>(minute - days * 1440);
  const DateTime date = civilFromDays(days);
  return alarmKey({date.month, date.day, minuteOfDay / 60, minuteOfDay % 60});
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

std::vector<int> dueAlarmKeys(std::optional<DateTime> previousCheck, const DateTime& now) {
  const std::int64_t nowSeconds = secondsOf(now);
  const std::int64_t nowMinute = floorDiv(nowSeconds, 60);
  std::int64_t firstMinute = nowMinute;
  if (previousCheck && *previousCheck <= now) {
    // The earliest minute that began no more than the catch-up span ago.
    const std::int64_t oldestMinute = -floorDiv(kAlarmCatchUpSeconds - nowSeconds, 60);
    firstMinute = std::max(floorDiv(secondsOf(*previousCheck), 60), oldestMinute);
  }
  std::vector<int> keys;
  for (std::int64_t minute = nowMinute; minute >= firstMinute; --minute) keys.push_back(alarmKeyOfMinute(minute));
  return keys;
}

AlarmClock::AlarmClock(RecordTable* table, Clock& clock, Ui& ui, SoundPlayer& sound, const LoadedSettings& settings,
                       MemoDialogs& dialogs, std::function<void(const std::string&)> setHeaderCaption)
    : m_table(table),
      m_clock(clock),
      m_ui(ui),
      m_sound(sound),
      m_settings(settings),
      m_dialogs(dialogs),
      m_setHeaderCaption(std::move(setHeaderCaption)) {}

std::string AlarmClock::startCaption() {
  return headerCaption(m_clock.localNow(), m_hourText, m_minuteText);
}

std::int64_t msUntilNextMinute(const DateTime& now) {
  // The seconds of `now` are whole: up to a second late, never early.
  constexpr std::int64_t kMargin = 20;
  return (60 - std::clamp(now.second, 0, 59)) * std::int64_t{1000} + kMargin;
}

void AlarmClock::tick() {
  DateTime now = m_clock.localNow();
  m_hourText = alarmHourText(now.hour);
  m_minuteText = alarmMinuteText(now.minute);
  if (m_setHeaderCaption) m_setHeaderCaption(headerCaption(now, m_hourText, m_minuteText));
  if (m_table != nullptr) scan(now);
  m_previousCheck = now;
}

void AlarmClock::scan(const DateTime& now) {
  RecordTable& table = *m_table;
  const std::vector<int> dueKeys = dueAlarmKeys(m_previousCheck, now);
  int due = 0;
  {
    CurrentRecordKeeper keeper(table);
    // One indexed query per tick; only armed memos are read.
    for (int record : table.recordsWhere(kMemoAlarmArmedField)) {
      if (!table.goTo(record) || !table.readLogical(kMemoAlarmArmedField)) continue;
      MemoAlarm stored{table.readInt(kMemoAlarmMonthField), table.readInt(kMemoAlarmDayField),
                       table.readInt(kMemoAlarmHourField), table.readInt(kMemoAlarmMinuteField)};
      if (std::find(dueKeys.begin(), dueKeys.end(), alarmKey(stored)) == dueKeys.end()) continue;
      // Disarmed before anything is played or shown, so no later check can ring it again. A
      // table that refuses the write still rings it now; later ticks look at later minutes only.
      table.writeLogical(kMemoAlarmArmedField, false);
      ++due;
    }
  }
  // Each memo rings in its own box, in record order.
  for (int i = 0; i < due; ++i) {
    if (m_defer)
      m_defer([this] { ring(); });
    else
      ring();
  }
}

void AlarmClock::ring() {
  m_dialogs.showMainWindow();
  // Returns at once (the sound player opens the device and plays on a worker of its own), so
  // the box is up at once whatever the sound device does.
  m_sound.playOnce(m_settings.ringFile);
  {
    // The box belongs to the main window, which has just come up on top; it stays there.
    MemoDialogs::Scope scope(m_dialogs, MemoDialogs::OnTop::Keep);
    m_ui.messageBox(kAlarmMessage);
  }
  m_sound.stop();
}

}  // namespace lz
