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
  PageOutResult pageOutProcess(int, std::stop_token stop) override {
    std::unique_lock lock(mutex);
    ++started;
    changed.notify_all();
    changed.wait(lock, stop, [this] { return released; });
    released = false;
    ++finished;
    changed.notify_all();
    return PageOutResult::Done;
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

TEST(WorkingSetTrimmerTest, RequestsDuringAPassBecomeOneMorePassAndOneReport) {
  GatedSystemInfo system;
  std::vector<TrimReport> reports;
  WorkingSetTrimmer trimmer(system, [&](const TrimReport& report) {
    std::lock_guard lock(system.mutex);
    reports.push_back(report);
    system.changed.notify_all();
  });
  EXPECT_EQ(trimmer.trimAllWorkingSets(), 1u);
  ASSERT_TRUE(system.waitFor([&] { return system.started == 1; }));

  EXPECT_EQ(trimmer.trimAllWorkingSets(), 2u);
  EXPECT_EQ(trimmer.trimAllWorkingSets(), 3u);
  system.release();
  ASSERT_TRUE(system.waitFor([&] { return system.started == 2; }));
  system.release();
  ASSERT_TRUE(system.waitFor([&] { return reports.size() == 1; }));
  EXPECT_EQ(system.started, 2);
  EXPECT_EQ(reports[0].throughRequest, 3u);
  EXPECT_EQ(reports[0].trimmed, 1);
  EXPECT_EQ(reports[0].refused, 0);
}

// Without the privilege, the tool the program started is refused by the kernel (the fake
// refuses every process but its own), and the report says so.
TEST(WorkingSetTrimmerTest, RefusalsOfTheKernelAreCounted) {
  FakeSystemInfo system;
  system.processes = {system.self, {101, system.self.pid, system.self.sessionId, system.self.uid}, {300, 1, 300, 1000}};
  std::mutex mutex;
  std::condition_variable done;
  std::vector<TrimReport> reports;
  WorkingSetTrimmer trimmer(system, [&](const TrimReport& report) {
    std::lock_guard lock(mutex);
    reports.push_back(report);
    done.notify_all();
  });
  trimmer.trimAllWorkingSets();
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, 10s, [&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0].trimmed, 1);
  EXPECT_EQ(reports[0].refused, 1);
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
