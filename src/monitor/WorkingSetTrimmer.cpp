#include "monitor/WorkingSetTrimmer.h"

#include "platform/SystemInfo.h"

namespace lz {

WorkingSetTrimmer::WorkingSetTrimmer(SystemInfo& system) : m_system(system) {}

WorkingSetTrimmer::~WorkingSetTrimmer() {
  if (m_worker.joinable()) {
    m_worker.request_stop();
    m_worker.join();
  }
}

void WorkingSetTrimmer::trimAllWorkingSets() {
  {
    std::lock_guard lock(m_mutex);
    m_pending = true;
    // The thread starts with the first trim, so a run that never trims has none.
    if (!m_worker.joinable()) m_worker = std::jthread([this](std::stop_token stop) { run(stop); });
  }
  m_wake.notify_one();
}

void WorkingSetTrimmer::run(std::stop_token stop) {
  while (true) {
    {
      std::unique_lock lock(m_mutex);
      if (!m_wake.wait(lock, stop, [this] { return m_pending; })) return;
      m_pending = false;
    }
    m_system.pageOutAllProcesses(stop);
  }
}

}  // namespace lz
