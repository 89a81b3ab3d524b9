#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/SystemInfo.h"

namespace lz {

// The processes a trim pages out: this process and its descendants (the tools it started)
// always; with the privilege to page out others (`mayTrimOthers`) also the rest of the user's
// processes, which for root means only those of its own session, never every process of the
// machine. Kernel threads (session 0) are never among them.
std::vector<int> trimTargets(std::span<const ProcessFacts> processes, const ProcessFacts& self, bool mayTrimOthers);

// What one pass did.
struct TrimReport {
  std::uint64_t throughRequest = 0;  // every request up to this number has been served
  int trimmed = 0;                   // processes the kernel paged out
  int refused = 0;                   // processes the kernel refused to touch
};

// "已释放 N MB" from the change of available memory (never below 0), with the refusals of the
// kernel said plainly; "系统拒绝了内存清理" when it refused everything.
std::string trimResultText(std::int64_t availableBefore, std::int64_t availableAfter, const TrimReport& report);

// Pages out the trim targets on a worker thread, so the strip's animation keeps running
// meanwhile. Requests made while a pass runs are folded into one more pass.
class WorkingSetTrimmer {
 public:
  // `done` is called on the worker thread after each pass that leaves no request waiting.
  explicit WorkingSetTrimmer(SystemInfo& system, std::function<void(const TrimReport&)> done = {});
  // Cuts a running pass short and waits for the worker.
  ~WorkingSetTrimmer();
  WorkingSetTrimmer(const WorkingSetTrimmer&) = delete;
  WorkingSetTrimmer& operator=(const WorkingSetTrimmer&) = delete;

  // Returns at once with the number of this request (counting from 1).
  std::uint64_t trimAllWorkingSets();

 private:
  void run(std::stop_token stop);
  TrimReport pass(std::stop_token stop);

  SystemInfo& m_system;
  std::function<void(const TrimReport&)> m_done;
  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::uint64_t m_requested = 0;
  std::uint64_t m_served = 0;
  std::jthread m_worker;  // last: stopped and joined before the members it uses go away
};

}  // namespace lz
