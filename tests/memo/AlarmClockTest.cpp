/*
 * Checks the memo alarm clock and the texts it shows by driving AlarmClock::tick with a settable
 * clock over an in-memory memo table. The fixture wires one table, clock, message-box UI, sound
 * player and dialog set into an AlarmClock whose caption callback keeps the newest header text. A
 * ring shows up as a played sound, a message box and a dialog show, and it disarms its memo. The
 * deferred fixture queues the rings a tick hands over and runs them later, and NestingUi lets
 * ticks arrive from inside an open box.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <deque>
#include <optional>

#include "MemoTestTable.h"
#include "memo/AlarmClock.h"
#include "memo/MemoDialogs.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

// Runs `whileBoxIsUp` under the first message box, as the event loop delivers timer ticks
// while a box is open.
class NestingUi : public FakeUi {
 public:
  std::function<void()> whileBoxIsUp;
  // The callback is taken out with std::exchange before it runs, so only the first box runs it and
  // boxes opened by its own nested ticks do not run it again; the answer is returned only after
  // the callback has finished.
  int messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon icon) override {
    int answer = FakeUi::messageBox(text, title, buttons, icon);
    if (auto nested = std::exchange(whileBoxIsUp, nullptr)) nested();
    return answer;
  }
};

class AlarmClockTest : public ::testing::Test {
 protected:
  // A set ring file, so tests can compare sound.played against this path.
  AlarmClockTest() { settings.ringFile = "/run/dir/file/clock.wav"; }

  FakeMemoryRecordTable table{memoTableLayout()};
  FakeClock clock;
  NestingUi ui;
  FakeSoundPlayer sound;
  AutoHide autoHide;
  LoadedSettings settings;
  int shows = 0;
  // The show callback counts dialog shows; one ring raises the count by one.
  MemoDialogs dialogs{autoHide, {[this] { ++shows; }}};
  std::string caption;
  // Members are initialised in declaration order, so everything handed to the clock is already
  // constructed; the last lambda keeps the newest header caption in caption.
  AlarmClock alarm{&table, clock, ui, sound, settings, dialogs, [this](const std::string& c) { caption = c; }};

  // Counts the sounds one tick started by the growth of sound.played, so three due memos give 3.
  int ringsAt(DateTime moment) {
    std::size_t before = sound.played.size();
    clock.now = moment;
    alarm.tick();
    return static_cast<int>(sound.played.size() - before);
  }
  // Reads the armed flag of a 1-based record; goTo leaves the table's current record moved as a
  // side effect.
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
  // The hour and minute texts arrive already formatted; empty ones, as before the first tick,
  // leave a bare 时分 after the weekday.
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
  // In the first case 10:00 minus 1:47:57.999 is 08:12:02.001, shown as 08:12:03, so a part second
  // rounds the boot moment up; the New York case crosses back into the leap day 29 February.
  const std::vector<Case> cases = {
      {"UTC", {2024, 3, 5, 10, 0, 0}, (1 * 3600 + 47 * 60 + 57) * 1000LL + 999, "2024-03-05 08:12:03"},
      {"Asia/Shanghai", {2024, 3, 5, 10, 0, 0}, (1 * 3600 + 47 * 60 + 57) * 1000LL, "2024-03-05 08:12:03"},
      {"America/New_York", {2024, 3, 1, 0, 30, 0}, 3600 * 1000LL, "2024-02-29 23:30:00"},
      // 04:00 summer time is 02:00 UTC; three hours earlier it was 00:00 winter time.
      {"Europe/Berlin", {2024, 3, 31, 4, 0, 0}, 3 * 3600 * 1000LL, "2024-03-31 00:00:00"},
  };
  // The copy in saved is taken because the pointer from getenv may not survive setenv; tzset after
  // each change makes the local-time conversions see the new zone.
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
  // The tick fills the hour and minute from the clock and ignores the seconds.
  EXPECT_EQ(alarm.startCaption(), "2024年3月5日 星期二 时分");
  alarm.tick();
  EXPECT_EQ(caption, "2024年3月5日 星期二  9时05分");
}

TEST_F(AlarmClockTest, AlarmRingsOnceInItsMinuteOfAnyYear) {
  // The alarm has a month, day, hour and minute but no year, so 5 March 14:30 of 2031 rings;
  // repeating that moment rings nothing, since the first ring disarmed the memo.
  test::addMemo(table, "march", MemoAlarm{3, 5, 14, 30});
  struct Case {
    DateTime moment;
    int rings;
  };
  // Checks a day or a month apart (or with the clock set back) do not pass through 5 March 14:30.
  for (const auto& c : std::vector<Case>{{{2026, 3, 5, 14, 29, 59}, 0},
                                         {{2026, 3, 6, 14, 30, 0}, 0},
                                         {{2026, 4, 5, 14, 30, 0}, 0},
                                         {{2026, 3, 5, 14, 31, 0}, 0},
                                         {{2031, 3, 5, 14, 30, 59}, 1},
                                         {{2031, 3, 5, 14, 30, 59}, 0}})
    EXPECT_EQ(ringsAt(c.moment), c.rings);
  // One ring plays the file once and stops it once, leaving nothing playing.
  EXPECT_FALSE(armed(1));
  EXPECT_EQ(sound.played, std::vector<std::string>{"/run/dir/file/clock.wav"});
  EXPECT_EQ(sound.stops, 1);
  EXPECT_FALSE(sound.playing);
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kAlarmMessage});
}

TEST_F(AlarmClockTest, MemosDueInOneMinuteRingInRecordOrderEachInItsOwnBox) {
  test::addMemo(table, "first", MemoAlarm{3, 5, 14, 30});
  test::addMemo(table, "other minute", MemoAlarm{3, 5, 14, 31});
  test::addMemo(table, "second", MemoAlarm{3, 5, 14, 30});
  test::addMemo(table, "third", MemoAlarm{3, 5, 14, 30});
  // Records 1, 3 and 4 are due at 14:30 and all ring within this one tick, each with its own box
  // and sound stop; record 2 is due at 14:31 and stays armed.
  EXPECT_EQ(ringsAt({2026, 3, 5, 14, 30, 0}), 3);
  EXPECT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(sound.stops, 3);
  EXPECT_TRUE(armed(2));
  EXPECT_FALSE(armed(3));
  EXPECT_FALSE(armed(4));
  // Two seconds later, still within 14:30, nothing rings again because the memos that rang are
  // disarmed.
  EXPECT_EQ(ringsAt({2026, 3, 5, 14, 30, 2}), 0);
}

// The event loop as the alarm sees it: rings handed over by a tick wait in a queue and run
// after the tick has returned; the test runs them as the loop would.
class DeferredAlarmClockTest : public AlarmClockTest {
 protected:
  // setDefer makes the clock hand each ring to this callback instead of running it inside tick, so
  // rings wait in queued until runQueued.
  DeferredAlarmClockTest() {
    alarm.setDefer([this](std::function<void()> ring) { queued.push_back(std::move(ring)); });
  }
  void runQueued() {
    // The ring is moved out and popped before it is called, so a ring that queues more rings from
    // ticks inside its box is served by this same loop.
    while (!queued.empty()) {
      auto ring = std::move(queued.front());
      queued.pop_front();
      ring();
    }
  }
  std::deque<std::function<void()>> queued;
};

TEST_F(DeferredAlarmClockTest, TheClockAndTheScanGoOnWhileABoxIsUp) {
  test::addMemo(table, "half past", MemoAlarm{3, 5, 14, 30});
  test::addMemo(table, "a minute later", MemoAlarm{3, 5, 14, 31});
  clock.now = {2026, 3, 5, 14, 30, 0};
  // The 14:30 tick disarms record 1 at once, before its box is shown, so later ticks in that
  // minute cannot queue it a second time.
  alarm.tick();
  EXPECT_TRUE(ui.messages().empty()) << "the tick itself never waits for a box";
  EXPECT_FALSE(armed(1));
  std::vector<std::string> captionsUnderBox;
  // Runs once, inside the first box; the ticks at 14:30 find nothing new, while the 14:31 tick
  // queues record 2, which the running runQueued loop then shows.
  ui.whileBoxIsUp = [&] {
    // Ticks keep arriving while the first box is open; the next minute's memo rings.
    for (int second : {1, 30, 59}) {
      clock.now = {2026, 3, 5, 14, 30, second};
      alarm.tick();
    }
    clock.now = {2026, 3, 5, 14, 31, 0};
    alarm.tick();
    captionsUnderBox.push_back(caption);
  };
  runQueued();
  // Only the 14:31 caption is recorded, which shows the header kept updating while the box was up.
  EXPECT_EQ(captionsUnderBox, std::vector<std::string>{"2026年3月5日 星期四 14时31分"});
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{kAlarmMessage, kAlarmMessage}));
  EXPECT_EQ(sound.played.size(), 2u);
  EXPECT_FALSE(armed(2));
  // Record 2 was disarmed when it was queued, so a further tick in 14:31 neither rings nor queues,
  // and the second runQueued finds an empty queue.
  EXPECT_EQ(ringsAt({2026, 3, 5, 14, 31, 1}), 0) << "nothing rings twice";
  runQueued();
  EXPECT_EQ(ui.messages().size(), 2u);
}

TEST(AlarmCatchUp, MinutesMissedWithinTheLastHourRingOnceCheckingResumes) {
  struct Case {
    const char* what;
    std::optional<DateTime> previous;  // the check before; none at the first tick
    DateTime now;
    MemoAlarm alarm;
    bool rings;
  };
  const DateTime t1430{2026, 3, 5, 14, 30, 0};
  const std::vector<Case> cases = {
      {"first tick, present minute", std::nullopt, {2026, 3, 5, 14, 30, 59}, {3, 5, 14, 30}, true},
      {"first tick: a minute before the start stays armed", std::nullopt, t1430, {3, 5, 14, 29}, false},
      {"every second: the next minute",
       DateTime{2026, 3, 5, 14, 30, 59},
       {2026, 3, 5, 14, 31, 0},
       {3, 5, 14, 31},
       true},
      {"a minute still ahead", DateTime{2026, 3, 5, 14, 30, 59}, {2026, 3, 5, 14, 31, 0}, {3, 5, 14, 32}, false},
      {"box open for ten minutes", t1430, {2026, 3, 5, 14, 40, 5}, {3, 5, 14, 31}, true},
      {"asleep 59 minutes", t1430, {2026, 3, 5, 15, 29, 0}, {3, 5, 14, 31}, true},
      {"due exactly an hour ago", t1430, {2026, 3, 5, 15, 31, 0}, {3, 5, 14, 31}, true},
      {"due an hour and a second ago", t1430, {2026, 3, 5, 15, 31, 1}, {3, 5, 14, 31}, false},
      {"asleep for a day", t1430, {2026, 3, 6, 14, 40, 0}, {3, 6, 14, 10}, true},
      {"asleep for a day, older minute", t1430, {2026, 3, 6, 14, 40, 0}, {3, 5, 14, 45}, false},
      {"across the new year", DateTime{2026, 12, 31, 23, 50, 0}, {2027, 1, 1, 0, 10, 0}, {12, 31, 23, 55}, true},
      {"across the end of February", DateTime{2028, 2, 28, 23, 58, 0}, {2028, 3, 1, 0, 0, 0}, {2, 29, 23, 59}, true},
      {"clock set back: present minute only", DateTime{2026, 3, 5, 15, 0, 0}, t1430, {3, 5, 14, 30}, true},
      {"clock set back: nothing earlier", DateTime{2026, 3, 5, 15, 0, 0}, t1430, {3, 5, 14, 29}, false},
      {"another year, same minute", DateTime{2031, 3, 5, 14, 29, 59}, {2031, 3, 5, 14, 30, 0}, {3, 5, 14, 30}, true},
  };
  // Each case gets a fresh table and clock; the tick at previous runs on an empty table, so it
  // only sets where checking last stood before the memo exists.
  for (const Case& c : cases) {
    FakeMemoryRecordTable table{memoTableLayout()};
    FakeClock clock;
    FakeUi ui;
    FakeSoundPlayer sound;
    AutoHide autoHide;
    LoadedSettings settings;
    MemoDialogs dialogs{autoHide, {}};
    AlarmClock alarm{&table, clock, ui, sound, settings, dialogs, {}};
    if (c.previous) {
      clock.now = *c.previous;
      alarm.tick();
    }
    test::addMemo(table, "memo", c.alarm);
    clock.now = c.now;
    // A memo rings when its minute is the present one, or when its minute lies after the previous
    // check and at most an hour before now: at 15:31:00 the window reaches back to 14:31, at
    // 15:31:01 it does not. With no previous check, or with the clock set back, only the present
    // minute counts.
    alarm.tick();
    EXPECT_EQ(ui.messages().size(), c.rings ? 1u : 0u) << c.what;
    // Two more ticks, the second moved to second 59 of the same minute, must add no box, because a
    // memo that rang stays quiet for the rest of its minute.
    alarm.tick();
    clock.now.second = 59;
    alarm.tick();
    EXPECT_EQ(ui.messages().size(), c.rings ? 1u : 0u) << c.what << ": rings once";
  }
}

TEST_F(AlarmClockTest, TickReadsOnlyTheArmedMemos) {
  // A thousand unarmed memos and one armed for 1 January 00:00, which does not ring at the tick's
  // moment; the counters are reset after goTo(17), so only the tick's own table work is counted.
  for (int i = 0; i < 1000; ++i) test::addMemo(table, "quiet");
  test::addMemo(table, "armed", MemoAlarm{1, 1, 0, 0});
  table.goTo(17);
  table.goToCalls = 0;
  table.fieldReads = 0;
  table.recordsWhereCalls = 0;
  ringsAt({2026, 3, 5, 14, 30, 0});
  // One query for the armed records and at most two moves, enough to visit the one armed memo and
  // return, show that the tick neither walks the quiet memos nor leaves record 17 unselected.
  EXPECT_EQ(table.recordsWhereCalls, 1);
  EXPECT_LE(table.goToCalls, 2);
  EXPECT_LE(table.fieldReads, 5);
  EXPECT_EQ(table.current(), 17);
}

TEST_F(AlarmClockTest, MissingRingFileStillShowsTheBox) {
  // With an empty ring file path the memo still rings, and its box is shown even though there is
  // no sound to play.
  settings.ringFile = "";
  test::addMemo(table, "silent", MemoAlarm{3, 5, 14, 30});
  ringsAt({2026, 3, 5, 14, 30, 0});
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kAlarmMessage});
}

}  // namespace
}  // namespace lz
