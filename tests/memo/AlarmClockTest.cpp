#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "MemoTestTable.h"
#include "memo/AlarmClock.h"
#include "memo/MemoDialogs.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"

namespace lz {
namespace {

// Runs `whileBoxIsUp` under the first message box, as the event loop delivers timer ticks
// while a box is open.
class NestingUi : public FakeUi {
 public:
  std::function<void()> whileBoxIsUp;
  int messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon icon) override {
    int answer = FakeUi::messageBox(text, title, buttons, icon);
    if (auto nested = std::exchange(whileBoxIsUp, nullptr)) nested();
    return answer;
  }
};

class AlarmClockTest : public ::testing::Test {
 protected:
  AlarmClockTest() { state.ringFile = "/run/dir/file/clock.wav"; }

  FakeMemoryRecordTable table{memoTableLayout()};
  FakeClock clock;
  NestingUi ui;
  FakeSoundPlayer sound;
  AppState state;
  int shows = 0;
  MemoDialogs dialogs{state, {[this] { ++shows; }}};
  std::string caption;
  AlarmClock alarm{&table, clock, ui, sound, state, dialogs, [this](const std::string& c) { caption = c; }};

  int ringsAt(DateTime moment) {
    std::size_t before = sound.played.size();
    clock.now = moment;
    alarm.tick();
    return static_cast<int>(sound.played.size() - before);
  }
  bool armed(int record) {
    table.goTo(record);
    return table.readLogical(kMemoAlarmArmedField);
  }
};

TEST(AlarmClockTexts, HourHasALeadingSpaceAndMinuteALeadingZero) {
  struct Case {
    int hour, minute;
    const char* clock;
  };
  for (const auto& c :
       std::vector<Case>{{9, 5, " 9时05分"}, {10, 0, "10时00分"}, {0, 7, " 0时07分"}, {23, 59, "23时59分"}})
    EXPECT_EQ(alarmHourText(c.hour) + "时" + alarmMinuteText(c.minute) + "分", c.clock);
}

TEST(AlarmClockTexts, HeaderCaptionNamesTheWeekday) {
  EXPECT_EQ(headerCaption({2024, 3, 5, 9, 5, 0}, " 9", "05"), "2024年3月5日 星期二  9时05分");
  EXPECT_EQ(headerCaption({2024, 3, 10, 10, 0, 0}, "10", "00"), "2024年3月10日 星期日 10时00分");
  EXPECT_EQ(headerCaption({2024, 3, 9, 0, 0, 0}, "", ""), "2024年3月9日 星期六 时分") << "before the first tick";
}

TEST(AlarmClockTexts, BootMomentIsNowMinusUptimeInLocalTime) {
  struct Case {
    const char* zone;
    DateTime now;
    std::int64_t uptimeMs;
    const char* boot;
  };
  const std::vector<Case> cases = {
      {"UTC", {2024, 3, 5, 10, 0, 0}, (1 * 3600 + 47 * 60 + 57) * 1000LL + 999, "2024-03-05 08:12:03"},
      {"Asia/Shanghai", {2024, 3, 5, 10, 0, 0}, (1 * 3600 + 47 * 60 + 57) * 1000LL, "2024-03-05 08:12:03"},
      {"America/New_York", {2024, 3, 1, 0, 30, 0}, 3600 * 1000LL, "2024-02-29 23:30:00"},
      // 04:00 summer time is 02:00 UTC; three hours earlier it was 00:00 winter time.
      {"Europe/Berlin", {2024, 3, 31, 4, 0, 0}, 3 * 3600 * 1000LL, "2024-03-31 00:00:00"},
  };
  const char* previous = std::getenv("TZ");
  std::string saved = previous ? previous : "";
  for (const auto& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    EXPECT_EQ(bootMomentText(c.now, c.uptimeMs), c.boot) << c.zone;
  }
  if (previous)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(AlarmClockTexts, BootLineShowsTheLastAddressOrNone) {
  EXPECT_EQ(bootLine("2024-03-05 08:12:03", {"10.0.0.5", "192.168.1.20"}),
            "开机：2024-03-05 08:12:03  本机IP：192.168.1.20");
  EXPECT_EQ(bootLine("", {}), "开机：  本机IP：无");
  std::vector<std::string> many;
  for (int i = 1; i <= 12; ++i) many.push_back("10.0.0." + std::to_string(i));
  EXPECT_EQ(bootLine("x", many), "开机：x  本机IP：10.0.0.10") << "only ten addresses are taken";
}

TEST_F(AlarmClockTest, TickWritesTheHeaderCaption) {
  clock.now = {2024, 3, 5, 9, 5, 30};
  EXPECT_EQ(alarm.startCaption(), "2024年3月5日 星期二 时分");
  alarm.tick();
  EXPECT_EQ(caption, "2024年3月5日 星期二  9时05分");
}

TEST_F(AlarmClockTest, AlarmRingsOnceInItsMinuteOfAnyYear) {
  test::addMemo(table, "march", MemoAlarm{3, 5, 14, 30});
  struct Case {
    DateTime moment;
    int rings;
  };
  for (const auto& c : std::vector<Case>{{{2026, 3, 5, 14, 29, 59}, 0},
                                         {{2026, 3, 5, 14, 31, 0}, 0},
                                         {{2026, 3, 6, 14, 30, 0}, 0},
                                         {{2026, 4, 5, 14, 30, 0}, 0},
                                         {{2031, 3, 5, 14, 30, 59}, 1},
                                         {{2031, 3, 5, 14, 30, 59}, 0}})
    EXPECT_EQ(ringsAt(c.moment), c.rings);
  EXPECT_FALSE(armed(1));
  EXPECT_EQ(sound.played, std::vector<std::string>{"/run/dir/file/clock.wav"});
  EXPECT_EQ(sound.stops, 1);
  EXPECT_FALSE(sound.playing);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kAlarmMessage});
}

TEST_F(AlarmClockTest, MemosDueInOneMinuteRingInRecordOrderEvenUnderNestedTicks) {
  test::addMemo(table, "first", MemoAlarm{3, 5, 14, 30});
  test::addMemo(table, "other minute", MemoAlarm{3, 5, 14, 31});
  test::addMemo(table, "second", MemoAlarm{3, 5, 14, 30});
  test::addMemo(table, "third", MemoAlarm{3, 5, 14, 30});
  std::vector<int> disarmedWhenShown;
  ui.whileBoxIsUp = [&] {
    // The next second's tick arrives while the first box is still up.
    for (int n = 1; n <= 4; ++n)
      if (!armed(n)) disarmedWhenShown.push_back(n);
    clock.now.second = 1;
    alarm.tick();
  };
  EXPECT_EQ(ringsAt({2026, 3, 5, 14, 30, 0}), 3);
  EXPECT_EQ(disarmedWhenShown, std::vector<int>{1});
  EXPECT_EQ(ui.messages().size(), 3u);
  EXPECT_TRUE(armed(2));
  EXPECT_FALSE(armed(3));
  EXPECT_FALSE(armed(4));
  EXPECT_EQ(ringsAt({2026, 3, 5, 14, 30, 2}), 0);
}

TEST_F(AlarmClockTest, TickReadsOnlyTheArmedMemos) {
  for (int i = 0; i < 1000; ++i) test::addMemo(table, "quiet");
  test::addMemo(table, "armed", MemoAlarm{1, 1, 0, 0});
  table.goTo(17);
  table.goToCalls = 0;
  table.fieldReads = 0;
  table.recordsWhereCalls = 0;
  ringsAt({2026, 3, 5, 14, 30, 0});
  EXPECT_EQ(table.recordsWhereCalls, 1);
  EXPECT_LE(table.goToCalls, 2);
  EXPECT_LE(table.fieldReads, 5);
  EXPECT_EQ(table.current(), 17);
}

TEST_F(AlarmClockTest, MissingRingFileStillShowsTheBox) {
  state.ringFile = "";
  test::addMemo(table, "silent", MemoAlarm{3, 5, 14, 30});
  ringsAt({2026, 3, 5, 14, 30, 0});
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kAlarmMessage});
}

}  // namespace
}  // namespace lz
