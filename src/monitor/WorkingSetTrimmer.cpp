/*
 * Picks the processes to page out, words a trim's result, and serves trim requests on one worker
 * thread that is started lazily. Callers get a rising request number; the worker runs one pass for
 * everything asked so far. It reports only when no newer request arrived meanwhile, and
 * throughRequest tells which requests that report covers. The mutex guards both counters and the
 * thread's creation.
 */
#include "monitor/WorkingSetTrimmer.h"

#include <algorithm>
#include <map>
#include <set>

namespace lz {

std::vector<int> trimTargets(std::span<const ProcessFacts> processes, const ProcessFacts& self, bool mayTrimOthers) {
  std::multimap<int, int> children;
  // Indexes children by parent pid, so the walk below finds each process's children with one range
  // lookup.
  for (const auto& process : processes) children.emplace(process.parentPid, process.pid);

  std::set<int> targets{self.pid};
  std::vector<int> pending{self.pid};
  while (!pending.empty()) {
    const int parent = pending.back();
    pending.pop_back();
    auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it)
      if (targets.insert(it->second).second) pending.push_back(it->second);
  }
  if (mayTrimOthers) {
    for (const auto& process : processes) {
      if (process.sessionId == 0) continue;
      const bool ours = self.uid == 0 ? process.sessionId == self.sessionId : process.uid == self.uid;
      if (ours) targets.insert(process.pid);
    }
  }
  return {targets.begin(), targets.end()};
}

std::string trimResultText(std::int64_t availableBefore, std::int64_t availableAfter, const TrimReport& report) {
  if (report.trimmed == 0 && report.refused > 0) return "系统拒绝了内存清理";
  constexpr std::int64_t kMegabyte = 1024 * 1024;
  // A negative change is clamped to 0, and whole megabytes truncate: 1 GiB before and 1 GiB plus
  // 300.5 MiB after gives 300.
  const std::int64_t freed = std::max<std::int64_t>(availableAfter - availableBefore, 0) / kMegabyte;
  std::string text = "已释放 " + std::to_string(freed) + " MB";
  if (report.refused > 0) text += "，" + std::to_string(report.refused) + " 个进程被系统拒绝";
  return text;
}

WorkingSetTrimmer::WorkingSetTrimmer(SystemInfo& system, std::function<void(const TrimReport&)> done)
    : m_system(system), m_done(std::move(done)) {}

WorkingSetTrimmer::~WorkingSetTrimmer() {
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
}

std::uint64_t WorkingSetTrimmer::trimAllWorkingSets() {
  std::uint64_t request = 0;
  {
    std::lock_guard lock(m_mutex);
    request = ++m_requested;
    // The thread starts with the first trim, so a run that never trims has none.
    if (!m_worker.joinable()) m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
  }
  m_wake.notify_one();
  return request;
}

void WorkingSetTrimmer::run(std::stop_token stop) {
  while (true) {
    std::uint64_t serving = 0;
    {
      std::unique_lock lock(m_mutex);
      // Returns false when a stop is requested while no request waits, which ends the thread.
      if (!m_wake.wait(lock, stop, [this] { return m_requested > m_served; })) return;
      // The one pass serves everything asked up to now: requests 1 to 3 made before waking give a
      // single pass, reported through 3.
      serving = m_requested;
    }
    TrimReport report = pass(stop);
    if (stop.stop_requested()) return;
    bool idle = false;
    {
      std::lock_guard lock(m_mutex);
      m_served = serving;
      // A request made during the pass leaves idle false, so no report is sent and the loop runs
      // another pass that also covers it.
      idle = m_requested == m_served;
    }
    report.throughRequest = serving;
    if (idle && m_done) m_done(report);
  }
}

TrimReport WorkingSetTrimmer::pass(std::stop_token stop) {
  TrimReport report;
  const std::vector<ProcessFacts> processes = m_system.listProcesses();
  for (int pid : trimTargets(processes, m_system.ownProcess(), m_system.mayPageOutOthers())) {
    if (stop.stop_requested()) break;
    switch (m_system.pageOutProcess(pid, stop)) {
      case PageOutResult::Done:
        ++report.trimmed;
        break;
      case PageOutResult::Refused:
        ++report.refused;
        break;
      case PageOutResult::Gone:
        break;
    }
  }
  return report;
}

}  // namespace lz
