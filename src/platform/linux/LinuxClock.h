#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Clock.h"

namespace lz {

// The machine's local clock.
//
// For end-to-end tests of the real program, the environment variable LZ_TEST_CLOCK_FILE may
// name a file holding a local moment "2026-03-05 14:29:50": the clock then starts from that
// moment when the file is written and runs on with the machine's steady clock; writing the
// file again sets it anew (a jump, as after a sleep). Without the variable, or while the file
// is missing or unreadable, the real time is used. Only localNow() is moved; uptime and the
// steady clock stay real; a new clock file counts as a jump. Only builds made with the tests
// (LZ_TEST_HOOKS) read the variable.
class LinuxClock final : public Clock {
 public:
  LinuxClock();
  ~LinuxClock() override;

  DateTime localNow() override;
  std::int64_t uptimeMs() override;
  std::int64_t steadyMs() override;
  void setJumpHandler(std::function<void()> handler) override;

 private:
  bool readTestClock();
  void armJumpTimer();

  struct JumpWatch;
  std::unique_ptr<JumpWatch> m_jumpWatch;

  std::string m_testClockFile;
  std::int64_t m_testFileStamp = -1;  // modification time of the file last read, in ns
  bool m_testClockSet = false;
  std::int64_t m_testBaseSeconds = 0;  // the moment in the file, counted as calendar seconds
  std::int64_t m_testBaseSteadyMs = 0;
};

}  // namespace lz
