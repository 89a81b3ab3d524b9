#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace lz {

// What a long task on a worker tells its progress window, and the window's cancel. Written by
// the worker, read by the window: every field may be used from either thread.
class TaskProgress {
 public:
  std::atomic<bool> cancelled{false};
  std::atomic<std::uint64_t> bytesDone{0};
  std::atomic<std::uint64_t> bytesTotal{0};

  // The item the task is working on now (a file name, raw bytes).
  void setName(std::string name) {
    std::lock_guard lock(m_mutex);
    m_name = std::move(name);
  }
  std::string name() const {
    std::lock_guard lock(m_mutex);
    return m_name;
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_name;
};

}  // namespace lz
