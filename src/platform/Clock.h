#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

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
  // `handler` runs on the event loop whenever the wall clock jumps (set by hand or by time
  // synchronisation, or the machine woke from sleep), so a wait computed from the old time
  // can be computed anew. A clock that cannot tell never calls it.
  virtual void setJumpHandler(std::function<void()> handler) = 0;
};

}  // namespace lz
