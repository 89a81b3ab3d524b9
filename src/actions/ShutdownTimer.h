#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace lz {

class Clock;
class Processes;

// "1时2分5秒" for 3725 seconds: days, hours, minutes and seconds, each only when not zero;
// empty for 0.
std::string remainingTimeText(long long seconds);

// A whole number typed into one of the time boxes: ASCII digits, blanks around them allowed.
std::optional<int> parseTimeBox(std::string_view text);

// Seconds from `from` to `to`, both local calendar moments.
long long secondsBetween(const DateTime& from, const DateTime& to);

// The next moment at hour:minute:second: today, or tomorrow when that time of day has passed.
DateTime nextTimeOfDay(const DateTime& now, int hour, int minute, int second);

// Powers the machine off: "systemctl poweroff", or "shutdown -h now" when that cannot start.
void runSystemShutdown(Processes& processes);

// The shutdown timer's state and handlers. Idle → pending (the main window counts down) →
// final pause (five seconds) → final countdown (ten seconds in CountdownWindow) → shutdown.
class ShutdownTimer {
 public:
  enum class Phase { Idle, Pending, FinalPause, FinalCountdown };
  enum class Field { Hour, Minute, Second };

  struct BoxTexts {
    std::string hour, minute, second;
  };
  struct SetResult {
    bool accepted = false;
    Field refusedField = Field::Hour;  // reset to "0" by the window
    std::string message;               // shown when refused
  };
  struct CountdownStep {
    std::string label;  // "定时到" + seconds left + "秒后关机"
    bool shutDown = false;
  };

  ShutdownTimer(Clock& clock, Processes& processes) : m_clock(clock), m_processes(processes) {}

  Phase phase() const { return m_phase; }
  // ShutdownCountdownLabel is visible (a shutdown is pending) in every phase but Idle.
  bool pending() const { return m_phase != Phase::Idle; }
  const char* buttonCaption() const { return m_phase == Phase::Pending ? "定" : "关"; }
  // Remaining time + "后关机", for ShutdownCountdownLabel and ShutdownRemainLabel.
  std::string remainLabelText() const { return m_remainingText + "后关机"; }

  // ShutdownWindow opened: the present time, or the texts typed for the pending shutdown.
  BoxTexts boxTextsOnOpen() const;
  // "定时关机". When accepted the display timer starts; its first tick is due at once.
  SetResult set(const BoxTexts& texts);
  // "取消定时" and CountdownWindow's "取消".
  void cancel();
  // "立即关机" and the end of the final countdown: close the main window, then power off.
  void shutDownNow(const std::function<void()>& closeMainWindow);

  // ShutdownDisplayTimer tick; true when the time is reached and the final pause begins.
  bool displayTick();
  // The final pause is over: CountdownWindow opens unless the shutdown was cancelled or set
  // anew meanwhile.
  bool beginFinalCountdown();
  // CountdownTimer tick.
  CountdownStep countdownTick() const;

 private:
  Clock& m_clock;
  Processes& m_processes;
  Phase m_phase = Phase::Idle;
  DateTime m_target;
  BoxTexts m_typed;
  std::string m_remainingText;
  std::int64_t m_deadlineMs = 0;
};

}  // namespace lz
