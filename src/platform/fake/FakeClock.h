/*
 * A clock for tests whose local time, uptime and steady time are plain fields the test sets. The
 * jump handler is only stored, so a test calls onJump itself to play a clock jump.
 */
#pragma once

#include "platform/Clock.h"

namespace lz {

class FakeClock : public Clock {
 public:
  DateTime now{2026, 3, 5, 14, 30, 0};
  // Uptime starts at 3 600 000 ms, which is one hour.
  std::int64_t uptime = 3'600'000;
  std::int64_t steady = 0;

  DateTime localNow() override { return now; }
  std::int64_t uptimeMs() override { return uptime; }
  std::int64_t steadyMs() override { return steady; }
  void setJumpHandler(std::function<void()> handler) override { onJump = std::move(handler); }

  std::function<void()> onJump;
};

}  // namespace lz
