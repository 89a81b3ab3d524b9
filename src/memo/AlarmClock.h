#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace lz {

struct AppState;
class Clock;
class MemoDialogs;
class RecordTable;
class SoundPlayer;
class Ui;

// The hour as the header shows it: a leading space, not a zero, below 10 (" 9", "10").
std::string alarmHourText(int hour);
// The minute as two digits ("05").
std::string alarmMinuteText(int minute);
// HeaderLabel: "2024年3月5日 星期二  9时05分".
std::string headerCaption(const DateTime& now, std::string_view hourText, std::string_view minuteText);

// The local moment the machine booted, `uptimeMs` before `now`, as "2024-03-05 08:12:03".
// Computed through the C library's time zone rules, so it is right in every zone and across
// daylight-saving changes.
std::string bootMomentText(const DateTime& now, std::int64_t uptimeMs);
// HeaderLabel1: "开机：" + boot moment + "  本机IP：" + the last of the first ten addresses,
// or "无" without one.
std::string bootLine(std::string_view bootMoment, const std::vector<std::string>& ipv4Addresses);
// HeaderLabel2.
inline constexpr const char kHintLine[] = "鼠标中键或F1～快速显示  F2～打开截图  F3～打开识字  F4～打开搜索";

inline constexpr const char kAlarmMessage[] = "闹铃响了！点击确定关闭";

// The one-second tick of AlarmTimer: the header clock, then the memo alarms.
class AlarmClock {
 public:
  // Without a memo table (it could not be opened) the tick keeps the header clock only.
  AlarmClock(RecordTable* table, Clock& clock, Ui& ui, SoundPlayer& sound, const AppState& state, MemoDialogs& dialogs,
             std::function<void(const std::string&)> setHeaderCaption);

  // HeaderLabel's text at start-up, before the first tick has set the clock texts.
  std::string startCaption();
  void tick();

 private:
  void scan(const DateTime& now);
  void ring();

  RecordTable* m_table;
  Clock& m_clock;
  Ui& m_ui;
  SoundPlayer& m_sound;
  const AppState& m_state;
  MemoDialogs& m_dialogs;
  std::function<void(const std::string&)> m_setHeaderCaption;
  // Rewritten by every tick, nested ones included; the alarm compares against them.
  std::string m_hourText;
  std::string m_minuteText;
};

}  // namespace lz
