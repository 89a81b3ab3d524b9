#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "monitor/MonitorSampling.h"
#include "monitor/MonitorState.h"
#include "monitor/WorkingSetTrimmer.h"

namespace lz {

class SystemInfo;

// The period of MonitorTimer doubles as the state of the memory-trim animation.
inline constexpr int kSamplingPeriodMs = 1000;
inline constexpr int kEmptyingPeriodMs = 2;   // the bar shrinks by a pixel per tick
inline constexpr int kRefillingPeriodMs = 1;  // the bar grows back to the new load

// Width of the memory bar for a load: load x 1.3, truncated toward zero.
int memoryBarWidthFor(int memoryLoad);
// Rows of the CPU graph's horizontal lines, bottom first: L x 40 / 100 lines from y = 41 up.
std::vector<int> cpuLineRows(int cpuLoad);
std::string cpuText(int cpuLoad);
std::string memoryText(int memoryLoad);
// Two lines of four blanks and a figure with its unit: sent first, received second.
std::string netSpeedText(const NetSpeedTexts& speeds);
// The last of the first ten addresses, or "无" without one.
std::string monitorIpText(const std::vector<std::string>& addresses);

// What the monitor strip shows and how its timer runs. The strip's view calls tick() on
// every MonitorTimer tick, restarts the timer when period() changed, and renders.
class MonitorStrip {
 public:
  // `trim` asks for a pass over the processes' working sets and returns the request's
  // number (see WorkingSetTrimmer); it must not block.
  MonitorStrip(MonitorState& state, SystemInfo& system, std::function<std::uint64_t()> trim);

  void tick();
  // A double click on the memory figure or the menu item: empty the bar, trim, refill.
  void startTrim();
  // A trim pass has ended. Once the pass of the trim at the empty bar is done, the result
  // is measured against the available memory at startTrim(). True when trimResult() changed.
  bool trimFinished(const TrimReport& report);
  // "已释放 N MB" (see trimResultText) of the last finished trim; empty before the first.
  const std::string& trimResult() const { return m_trimResult; }

  int period() const { return m_period; }
  int memoryBarWidth() const { return m_memoryBarWidth; }
  const std::string& memoryText() const { return m_memoryText; }
  const std::string& netSpeedText() const { return m_netSpeedText; }
  // No CPU figure is drawn before the first tick.
  bool hasCpuLoad() const { return m_hasCpuLoad; }
  int cpuLoad() const { return m_cpuLoad; }

 private:
  void refreshFigures();
  void emptyBar();
  void refillBar();

  MonitorState& m_state;
  SystemInfo& m_system;
  std::function<std::uint64_t()> m_trim;
  int m_period = kSamplingPeriodMs;
  // The trim under way: available memory when it started, the request whose pass ends it
  // (0 until the bar is empty and the second request is made).
  bool m_trimming = false;
  std::int64_t m_availableBeforeTrim = 0;
  std::uint64_t m_firstTrimRequest = 0;
  std::uint64_t m_finalTrimRequest = 0;
  std::string m_trimResult;
  // The designed look until the first sample arrives.
  int m_memoryBarWidth = 142;
  std::string m_memoryText = "内存\n30%";
  std::string m_netSpeedText = "    10Kb/s\n    20Kb/s";
  bool m_hasCpuLoad = false;
  int m_cpuLoad = 0;
};

}  // namespace lz
