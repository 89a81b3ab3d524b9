/*
 * Turns sampled figures into the strip's texts and bar widths, and runs the memory-trim animation
 * as a three-state machine kept in the timer period. startTrim() records available memory, makes
 * the first trim request and switches to emptying. Each 2 ms tick shrinks the bar; at width 0 the
 * second request is made and refilling starts. Refilling takes a fresh snapshot and grows the bar
 * back, then sampling resumes. trimFinished() accepts only a report that covers that second
 * request.
 */
#include "monitor/MonitorStrip.h"

#include <algorithm>

namespace lz {

int memoryBarWidthFor(int memoryLoad) {
  // Integer math truncates: a load of 57 gives 741 / 10 = 74 pixels, and a full 100 gives 130.
  return memoryLoad * 13 / 10;
}

std::vector<int> cpuLineRows(int cpuLoad) {
  std::vector<int> rows;
  // A load of 50 gives 20 lines, at rows 41 down to 22; any load below 3 gives none.
  for (int i = 1; i <= cpuLoad * 40 / 100; ++i) rows.push_back(42 - i);
  return rows;
}

std::string cpuText(int cpuLoad) {
  return "  CPU\n   " + std::to_string(cpuLoad) + "%";
}

std::string memoryText(int memoryLoad) {
  return "内存\n" + std::to_string(memoryLoad) + "%";
}

std::string netSpeedText(const NetSpeedTexts& speeds) {
  return "    " + speeds.sent + "\n    " + speeds.received;
}

std::string monitorIpText(const std::vector<std::string>& addresses) {
  constexpr std::size_t kMaxAddresses = 10;
  if (addresses.empty()) return "无";
  return addresses[std::min(addresses.size(), kMaxAddresses) - 1];
}

MonitorStrip::MonitorStrip(MonitorState& state, SystemInfo& system, std::function<std::uint64_t()> trim)
    : m_state(state), m_system(system), m_trim(std::move(trim)) {}

void MonitorStrip::tick() {
  switch (m_period) {
    case kSamplingPeriodMs:
      refreshFigures();
      break;
    case kEmptyingPeriodMs:
      emptyBar();
      break;
    case kRefillingPeriodMs:
      refillBar();
      break;
  }
  // Runs after the period's own step on every tick, the 1-2 ms animation ticks included.
  m_cpuLoad = sampleCpuLoad(m_state, m_system);
  m_hasCpuLoad = true;
}

void MonitorStrip::startTrim() {
  // -1 marks the snapshot stale, so the first refill tick samples memory again after the trim
  // instead of reusing an older load.
  m_state.memorySnapshot.memoryLoad = -1;
  m_period = kEmptyingPeriodMs;
  m_trimming = true;
  m_availableBeforeTrim = static_cast<std::int64_t>(sampleMemory(m_system).availablePhysical);
  m_finalTrimRequest = 0;
  m_firstTrimRequest = m_trim();
}

bool MonitorStrip::trimFinished(const TrimReport& report) {
  // Passes of an earlier trim, or the first pass of this one, end nothing yet.
  if (!m_trimming || report.throughRequest < m_firstTrimRequest || m_finalTrimRequest == 0 ||
      report.throughRequest < m_finalTrimRequest)
    return false;
  m_trimming = false;
  const auto availableAfter = static_cast<std::int64_t>(sampleMemory(m_system).availablePhysical);
  m_trimResult = trimResultText(m_availableBeforeTrim, availableAfter, report);
  return true;
}

void MonitorStrip::refreshFigures() {
  int load = sampleMemory(m_system).memoryLoad;
  m_memoryBarWidth = memoryBarWidthFor(load);
  m_memoryText = lz::memoryText(load);
  m_netSpeedText = lz::netSpeedText(sampleNetCounters(m_state, m_system));
}

void MonitorStrip::emptyBar() {
  m_memoryBarWidth = std::max(m_memoryBarWidth - 1, 0);
  if (m_memoryBarWidth < 1) {
    // The second request is made only once the bar is empty; trimFinished() waits for a pass that
    // covers this number, and it cannot finish while this is still 0.
    m_finalTrimRequest = m_trim();
    m_period = kRefillingPeriodMs;
  }
}

void MonitorStrip::refillBar() {
  if (m_state.memorySnapshot.memoryLoad == -1) m_state.memorySnapshot = sampleMemory(m_system);
  ++m_memoryBarWidth;
  // Reaching the target ends the animation; ">=" so that a load of 0 ends it too.
  if (m_memoryBarWidth >= memoryBarWidthFor(m_state.memorySnapshot.memoryLoad)) m_period = kSamplingPeriodMs;
}

}  // namespace lz
