#pragma once

#include "platform/Clock.h"

namespace lz {

class LinuxClock final : public Clock {
 public:
  DateTime localNow() override;
  std::int64_t uptimeMs() override;
  std::int64_t steadyMs() override;
};

}  // namespace lz
