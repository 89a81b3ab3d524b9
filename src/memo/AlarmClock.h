#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace lz {

struct LoadedSettings;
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

// How far back a check reaches for minutes the program could not check in time.
inline constexpr int kAlarmCatchUpSeconds = 3600;

// The alarm keys (see alarmKey) a check at `now` rings for. Always the present minute; and,
// when `previousCheck` is the moment of the check before, also every minute since then that
// began no more than an hour ago, so a minute missed while the program could not check (a
// box open, the machine asleep, the program busy) still rings once checking resumes. At the
// first check, or after the clock was set back, only the present minute counts. Minutes
// that pass while the program is not running are not caught up: such a memo keeps its flag.
std::vector<int> dueAlarmKeys(std::optional<DateTime> previousCheck, const DateTime& now);

// Milliseconds from `now` to just past the start of the next minute: the header clock shows
// minutes and alarms are set to the minute, so nothing changes between two such ticks.
std::int64_t msUntilNextMinute(const DateTime& now);

// The tick of AlarmTimer at each new minute: the header clock, then the memo alarms.
//
// A due memo is disarmed during the tick, but its sound and box are handed to `defer`, which
// runs them after the tick has returned (the event loop's next turn). A box opened inside the
// tick would stop the tick itself: the event loop does not fire a timer again while that
// timer's handler is still running. So the clock and the alarm scan go on while a box is
// up, and a memo falling due meanwhile rings in a box of its own.
class AlarmClock {
 public:
  using Defer = std::function<void(std::function<void()>)>;

  // Without a memo table (it could not be opened) the tick keeps the header clock only.
  AlarmClock(RecordTable* table, Clock& clock, Ui& ui, SoundPlayer& sound, const LoadedSettings& settings,
             MemoDialogs& dialogs, std::function<void(const std::string&)> setHeaderCaption);

  // HeaderLabel's text at start-up, before the first tick has set the clock texts.
  std::string startCaption();
  void tick();
  // Without one, a ring runs at once inside the tick.
  void setDefer(Defer defer) { m_defer = std::move(defer); }

 private:
  void scan(const DateTime& now);
  void ring();

  RecordTable* m_table;
  Clock& m_clock;
  Ui& m_ui;
  SoundPlayer& m_sound;
  const LoadedSettings& m_settings;
  MemoDialogs& m_dialogs;
  std::function<void(const std::string&)> m_setHeaderCaption;
  Defer m_defer;
  std::optional<DateTime> m_previousCheck;
  // Rewritten by every tick, nested ones included; the alarm compares against them.
  std::string m_hourText;
  std::string m_minuteText;
};

}  // namespace lz
