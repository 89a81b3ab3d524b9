#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace lz {

class SystemInfo;

// Empties the working sets of all processes on a worker thread, so the strip's animation
// keeps running meanwhile. Requests made while a pass runs are folded into one more pass.
class WorkingSetTrimmer {
 public:
  explicit WorkingSetTrimmer(SystemInfo& system);
  // Cuts a running pass short and waits for the worker.
  ~WorkingSetTrimmer();
  WorkingSetTrimmer(const WorkingSetTrimmer&) = delete;
  WorkingSetTrimmer& operator=(const WorkingSetTrimmer&) = delete;

  // Returns at once; reports nothing.
  void trimAllWorkingSets();

 private:
  void run(std::stop_token stop);

  SystemInfo& m_system;
  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  bool m_pending = false;
  std::jthread m_worker;  // last: stopped and joined before the members it uses go away
};

}  // namespace lz
