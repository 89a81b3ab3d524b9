/*
 * Holds the shutdown timer's phase machine and its helpers: box parsing, calendar arithmetic on
 * local date-times and the remaining-time text. set turns three box texts into a target and enters
 * Pending. displayTick compares the clock with that target and moves to FinalPause.
 * beginFinalCountdown fixes a ten-second deadline that countdownTick reads. The caller drives
 * every step; the class holds no timer.
 */
#include "actions/ShutdownTimer.h"

#include <charconv>

#include "platform/Clock.h"
#include "platform/Processes.h"

namespace lz {
namespace {

constexpr int kFinalCountdownSeconds = 10;

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
long long daysFromCivil(int year, int month, int day) {
  // Years are counted from March, so the leap day falls last and the month offsets below need no
  // leap test. The start day named above yields 0, and each following day yields one more.
  year -= month <= 2 ? 1 : 0;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153LL * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

DateTime civilFromDays(long long days, int hour, int minute, int second) {
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day, hour, minute, second};
}

long long secondsOf(const DateTime& t) {
  return daysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

struct BoxRule {
  ShutdownTimer::Field field;
  int maximum;
  const char* message;
};

// Rows are indexed by the same position as the hour, minute and second boxes in set, matching
// Field's order.
constexpr BoxRule kBoxRules[] = {
    {ShutdownTimer::Field::Hour, 23, "范围是0至23时！"},
    {ShutdownTimer::Field::Minute, 59, "范围是0至59分！"},
    {ShutdownTimer::Field::Second, 59, "范围是0至59秒！"},
};

}  // namespace

std::string remainingTimeText(long long seconds) {
  // Each part is taken modulo the next larger unit. So 90061 gives 1天1时1分1秒, and 3600 gives only
  // 1时.
  const struct {
    long long value;
    const char* unit;
  } parts[] = {
      {seconds / 86400, "天"}, {seconds % 86400 / 3600, "时"}, {seconds % 3600 / 60, "分"}, {seconds % 60, "秒"}};
  std::string text;
  for (const auto& part : parts)
    if (part.value != 0) text += std::to_string(part.value) + part.unit;
  return text;
}

std::optional<int> parseTimeBox(std::string_view text) {
  // Only spaces are trimmed; a text that is empty or all spaces is refused.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  int value = 0;
  // from_chars also refuses '+' and values too large for int. With the end check below, "7x" is
  // refused too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts a leading '-'; only plain digits are whole numbers here.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-') return std::nullopt;
  return value;
}

long long secondsBetween(const DateTime& from, const DateTime& to) {
  return secondsOf(to) - secondsOf(from);
}

DateTime nextTimeOfDay(const DateTime& now, int hour, int minute, int second) {
  DateTime target{now.year, now.month, now.day, hour, minute, second};
  // A time equal to now stays today, with zero seconds left. One second earlier moves to the next
  // day, and civilFromDays carries that day past a month or year end.
  if (secondsBetween(now, target) < 0)
    target = civilFromDays(daysFromCivil(now.year, now.month, now.day) + 1, hour, minute, second);
  return target;
}

void runSystemShutdown(Processes& processes) {
  // The fallback runs only when the first command cannot be started, not when it starts and then
  // fails.
  if (!processes.startDetached({"systemctl", "poweroff"})) processes.startDetached({"shutdown", "-h", "now"});
}

ShutdownTimer::BoxTexts ShutdownTimer::boxTextsOnOpen() const {
  if (pending()) return m_typed;
  const DateTime now = m_clock.localNow();
  return {std::to_string(now.hour), std::to_string(now.minute), std::to_string(now.second)};
}

ShutdownTimer::SetResult ShutdownTimer::set(const BoxTexts& texts) {
  const std::string* boxes[] = {&texts.hour, &texts.minute, &texts.second};
  int values[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto value = parseTimeBox(*boxes[i]);
    // The first bad box in hour, minute, second order is reported; an hour of "24" is refused
    // before the minute is read. Nothing is stored on refusal, so a pending shutdown stays as it
    // was.
    if (!value || *value > kBoxRules[i].maximum) return {false, kBoxRules[i].field, kBoxRules[i].message};
    values[i] = *value;
  }
  m_typed = texts;
  m_target = nextTimeOfDay(m_clock.localNow(), values[0], values[1], values[2]);
  // This is also reached from FinalPause or FinalCountdown, which is why beginFinalCountdown later
  // finds the phase changed and does nothing.
  m_phase = Phase::Pending;
  return {true, Field::Hour, {}};
}

void ShutdownTimer::cancel() {
  m_phase = Phase::Idle;
}

void ShutdownTimer::shutDownNow(const std::function<void()>& closeMainWindow) {
  m_phase = Phase::Idle;
  if (closeMainWindow) closeMainWindow();
  runSystemShutdown(m_processes);
}

bool ShutdownTimer::displayTick() {
  if (m_phase != Phase::Pending) return false;
  // A target that slipped into the past (the machine slept through it) counts as reached.
  const long long left = std::max(0LL, secondsBetween(m_clock.localNow(), m_target));
  m_remainingText = remainingTimeText(left);
  if (!m_remainingText.empty()) return false;
  m_phase = Phase::FinalPause;
  return true;
}

bool ShutdownTimer::beginFinalCountdown() {
  if (m_phase != Phase::FinalPause) return false;
  m_phase = Phase::FinalCountdown;
  m_deadlineMs = m_clock.steadyMs() + kFinalCountdownSeconds * 1000;
  return true;
}

ShutdownTimer::CountdownStep ShutdownTimer::countdownTick() const {
  const std::int64_t leftMs = std::max<std::int64_t>(0, m_deadlineMs - m_clock.steadyMs());
  // The count rounds up: 9001 ms left shows 10, 1 ms shows 1, and only 0 ms reports shutDown.
  const std::int64_t seconds = (leftMs + 999) / 1000;
  return {"定时到" + std::to_string(seconds) + "秒后关机", seconds == 0};
}

}  // namespace lz
