/*
 * Tests ShutdownTimer and its free helpers without any widgets: the remaining-time text, checking
 * of the three time boxes, rolling a time of day into the next day, and the whole flow from
 * setting through display ticks, the final pause, the ten-second countdown and the shutdown
 * command. FakeClock supplies both the wall time and a millisecond steady count, which the tests
 * set directly; FakeProcesses records each argument list and can be made to fail starting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "actions/ShutdownTimer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeProcesses.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using Argv = std::vector<std::string>;

TEST(RemainingTimeText, NamesOnlyTheNonZeroParts) {
  // Days, hours, minutes and seconds appear only when non-zero: 3725 is 1 hour, 2 minutes, 5
  // seconds, and 86461 skips the hours; 0 gives an empty text.
  const std::pair<long long, const char*> cases[] = {{3725, "1时2分5秒"},    {60, "1分"},   {0, ""},
                                                     {59, "59秒"},           {3600, "1时"}, {86400 + 61, "1天1分1秒"},
                                                     {86399, "23时59分59秒"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(remainingTimeText(seconds), text) << seconds;
}

TEST(ShutdownTimeBoxes, AcceptOnlyWholeNumbersInRange) {
  struct Case {
    ShutdownTimer::BoxTexts boxes;
    bool accepted;
    ShutdownTimer::Field field;
    const char* message;
  };
  using F = ShutdownTimer::Field;
  // Leading spaces and zeros are accepted; signs, decimals, exponents, empty boxes, digits outside
  // ASCII and numbers too large to fit are refused with the range message of the failing box.
  const Case cases[] = {
      {{"23", "59", "59"}, true, F::Hour, ""},
      {{"13", "0", "0"}, true, F::Hour, ""},
      {{" 7", "007", "0"}, true, F::Hour, ""},
      {{"24", "0", "0"}, false, F::Hour, "范围是0至23时！"},
      {{"-1", "0", "0"}, false, F::Hour, "范围是0至23时！"},
      {{"7.5", "0", "0"}, false, F::Hour, "范围是0至23时！"},
      {{"abc", "0", "0"}, false, F::Hour, "范围是0至23时！"},
      {{"", "0", "0"}, false, F::Hour, "范围是0至23时！"},
      {{"٣", "0", "0"}, false, F::Hour, "范围是0至23时！"},
      {{"1", "60", "0"}, false, F::Minute, "范围是0至59分！"},
      {{"1", "1e3", "0"}, false, F::Minute, "范围是0至59分！"},
      {{"1", "+5", "0"}, false, F::Minute, "范围是0至59分！"},
      {{"1", "2", "60"}, false, F::Second, "范围是0至59秒！"},
      {{"1", "2", "99999999999"}, false, F::Second, "范围是0至59秒！"},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    FakeProcesses processes;
    // A fresh timer for each case, so pending reflects only that case's boxes.
    ShutdownTimer timer(clock, processes);
    const auto result = timer.set(c.boxes);
    SCOPED_TRACE(c.boxes.hour + "|" + c.boxes.minute + "|" + c.boxes.second);
    EXPECT_EQ(result.accepted, c.accepted);
    EXPECT_EQ(timer.pending(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(result.refusedField, c.field);
      EXPECT_EQ(result.message, c.message);
    }
  }
}

TEST(ShutdownTarget, AnEarlierTimeOfDayMeansTomorrow) {
  EXPECT_EQ(nextTimeOfDay({2026, 3, 5, 9, 0, 0}, 8, 0, 0), (DateTime{2026, 3, 6, 8, 0, 0}));
  // A time equal to the present one is today, not tomorrow; the next two cases cross a year end
  // and a leap day.
  EXPECT_EQ(nextTimeOfDay({2026, 3, 5, 9, 0, 0}, 9, 0, 0), (DateTime{2026, 3, 5, 9, 0, 0}));
  EXPECT_EQ(nextTimeOfDay({2025, 12, 31, 23, 30, 0}, 0, 10, 0), (DateTime{2026, 1, 1, 0, 10, 0}));
  EXPECT_EQ(nextTimeOfDay({2028, 2, 28, 12, 0, 0}, 1, 0, 0), (DateTime{2028, 2, 29, 1, 0, 0}));
  // 23:30 to 00:10 the next day is 40 minutes, 2400 seconds.
  EXPECT_EQ(secondsBetween({2025, 12, 31, 23, 30, 0}, {2026, 1, 1, 0, 10, 0}), 2400);
}

class ShutdownTimerFlow : public ::testing::Test {
 protected:
  FakeClock clock;
  FakeProcesses processes;
  // Declared after the clock and process fakes it is built from.
  ShutdownTimer timer{clock, processes};
  int mainWindowClosed = 0;
  std::function<void()> closeMainWindow = [this] { ++mainWindowClosed; };
};

TEST_F(ShutdownTimerFlow, CountsDownPausesThenShutsDownAfterClosingTheMainWindow) {
  clock.now = {2026, 3, 5, 23, 58, 0};
  EXPECT_EQ(timer.boxTextsOnOpen().hour, "23");
  ASSERT_TRUE(timer.set({"23", "59", "0"}).accepted);
  EXPECT_EQ(timer.buttonCaption(), std::string("定"));

  // displayTick gives false while the target lies ahead and true once it is reached.
  EXPECT_FALSE(timer.displayTick());
  EXPECT_EQ(timer.remainLabelText(), "1分后关机");
  clock.now.second = 1;
  EXPECT_FALSE(timer.displayTick());
  EXPECT_EQ(timer.remainLabelText(), "59秒后关机");
  // Reopening the setting window shows what was typed, not the present time.
  EXPECT_EQ(timer.boxTextsOnOpen().minute, "59");

  clock.now = {2026, 3, 5, 23, 59, 0};
  EXPECT_TRUE(timer.displayTick());
  EXPECT_EQ(timer.phase(), ShutdownTimer::Phase::FinalPause);
  EXPECT_EQ(timer.buttonCaption(), std::string("关"));
  EXPECT_TRUE(timer.pending());  // the label stays up through the final countdown

  clock.steady = 5000;
  ASSERT_TRUE(timer.beginFinalCountdown());
  std::vector<std::string> labels;
  // The label rounds the remaining time up: at 999 ms elapsed 9001 ms remain and it still says 10;
  // at 9001 ms elapsed 999 ms remain and it says 1.
  for (std::int64_t ms : {0, 1, 999, 1000, 9001, 10000}) {
    clock.steady = 5000 + ms;
    labels.push_back(timer.countdownTick().label);
  }
  EXPECT_THAT(labels, ElementsAre("定时到10秒后关机", "定时到10秒后关机", "定时到10秒后关机", "定时到9秒后关机",
                                  "定时到1秒后关机", "定时到0秒后关机"));
  // The countdown only reports that shutdown is due; the command starts when shutDownNow is
  // called.
  ASSERT_TRUE(timer.countdownTick().shutDown);
  EXPECT_TRUE(processes.started.empty());

  // shutDownNow runs the close callback and then starts the power-off command.
  timer.shutDownNow(closeMainWindow);
  EXPECT_EQ(mainWindowClosed, 1);
  EXPECT_THAT(processes.started, ElementsAre(Argv{"systemctl", "poweroff"}));
}

TEST_F(ShutdownTimerFlow, CancelDuringThePauseKeepsTheCountdownWindowShut) {
  clock.now = {2026, 3, 5, 12, 0, 0};
  ASSERT_TRUE(timer.set({"12", "0", "0"}).accepted);
  ASSERT_TRUE(timer.displayTick());
  timer.cancel();
  EXPECT_FALSE(timer.pending());
  // After cancelling, the final countdown refuses to begin, so no countdown window can open.
  EXPECT_FALSE(timer.beginFinalCountdown());
  EXPECT_EQ(timer.boxTextsOnOpen().hour, "12");  // the present time again
}

TEST_F(ShutdownTimerFlow, ATargetPassedWhileAsleepCountsAsReached) {
  clock.now = {2026, 3, 5, 12, 0, 0};
  ASSERT_TRUE(timer.set({"12", "0", "30"}).accepted);
  clock.now = {2026, 3, 5, 14, 0, 0};
  // The target fixed at setting time stays in the past after the clock jumps ahead two hours, so
  // it counts as reached rather than moving to tomorrow.
  EXPECT_TRUE(timer.displayTick());
}

TEST_F(ShutdownTimerFlow, FallsBackToShutdownWhenSystemctlCannotStart) {
  processes.startSucceeds = false;
  timer.shutDownNow(closeMainWindow);
  // When the first command fails to start, the second one is tried.
  EXPECT_THAT(processes.started, ElementsAre(Argv{"systemctl", "poweroff"}, Argv{"shutdown", "-h", "now"}));
}

}  // namespace
}  // namespace lz
