#pragma once

#include <chrono>
#include <cstdint>

#include "platform/DateTime.h"

namespace lz {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime localNow() = 0;
  // Milliseconds since the machine booted (suspend included).
  virtual std::int64_t uptimeMs() = 0;
  // Steady milliseconds for measuring intervals.
  virtual std::int64_t steadyMs() = 0;
};

}  // namespace lz
