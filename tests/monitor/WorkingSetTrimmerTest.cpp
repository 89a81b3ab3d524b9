#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "monitor/WorkingSetTrimmer.h"
#include "platform/fake/FakeSystemInfo.h"

namespace lz {
namespace {

using namespace std::chrono_literals;

// A pass that waits until the test lets it finish, or until it is told to stop.
class GatedSystemInfo : public FakeSystemInfo {
 public:
  void pageOutAllProcesses(std::stop_token stop) override {
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    changed.wait(lock, stop, [this] { return released; });
    released = false;
    ++finished;
    changed.notify_all();
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  template <typename Condition>
  bool waitFor(Condition condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, condition);
  }

  std::mutex mutex;
  std::condition_variable_any changed;
  bool released = false;
  int started = 0;
  int finished = 0;
};

TEST(WorkingSetTrimmerTest, RequestsDuringAPassBecomeOneMorePass) {
  GatedSystemInfo system;
  WorkingSetTrimmer trimmer(system);
  trimmer.trimAllWorkingSets();
  ASSERT_TRUE(system.waitFor([&] { return system.started == 1; }));

  trimmer.trimAllWorkingSets();
  trimmer.trimAllWorkingSets();
  system.release();
  ASSERT_TRUE(system.waitFor([&] { return system.started == 2; }));
  system.release();
  ASSERT_TRUE(system.waitFor([&] { return system.finished == 2; }));
  EXPECT_EQ(system.started, 2);
}

TEST(WorkingSetTrimmerTest, DestructionCutsARunningPassShort) {
  GatedSystemInfo system;
  {
    WorkingSetTrimmer trimmer(system);
    trimmer.trimAllWorkingSets();
    ASSERT_TRUE(system.waitFor([&] { return system.started == 1; }));
  }  // never released: only the stop request ends the pass
  EXPECT_EQ(system.finished, 1);
}

}  // namespace
}  // namespace lz
