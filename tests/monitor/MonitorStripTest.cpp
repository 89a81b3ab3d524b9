/*
 * Tests the monitor strip's texts and geometry, the timer-driven MonitorStrip with its memory
 * trim, the choice of trim targets, and the docking and hover rules. MonitorStrip::tick samples
 * through FakeSystemInfo into the shared MonitorState. It switches its period between sampling,
 * emptying the memory bar and refilling it. The injected trim callback returns a running count
 * that the trim reports must match. The docking functions are pure: each maps a pointer and
 * rectangles to a position or an action.
 */
#include <gtest/gtest.h>

#include "monitor/MonitorDocking.h"
#include "monitor/MonitorStrip.h"
#include "platform/fake/FakeSystemInfo.h"

namespace lz {
namespace {

std::string memInfo(int totalKb, int availableKb) {
  return "MemTotal: " + std::to_string(totalKb) + " kB\nMemAvailable: " + std::to_string(availableKb) + " kB\n";
}

TEST(MonitorStripTest, BarWidthAndFigureTexts) {
  // The bar is 130 pixels at 100 %, so the width is load × 1.3 truncated: 57 gives 74.1, shown as
  // 74.
  EXPECT_EQ(memoryBarWidthFor(57), 74);  // 74.1
  EXPECT_EQ(memoryBarWidthFor(100), 130);
  EXPECT_EQ(memoryBarWidthFor(0), 0);
  EXPECT_EQ(memoryText(57), "内存\n57%");
  // The CPU text is padded with spaces and shows -1 as it is.
  EXPECT_EQ(cpuText(100), "  CPU\n   100%");
  EXPECT_EQ(cpuText(-1), "  CPU\n   -1%");
  // The two speeds go on separate lines in the order given, each indented four spaces.
  EXPECT_EQ(netSpeedText({"12.5K/s", "1.2G/s"}), "    12.5K/s\n    1.2G/s");
}

// 100 % fills 40 rows, numbered from 41 at the bottom up to 2. 57 % gives 57 × 40 / 100 = 22.8, so
// 22 rows, and 2 % gives 0.8, so none. A negative load draws nothing.
TEST(MonitorStripTest, CpuLinesGrowUpFromTheBottom) {
  std::vector<int> full = cpuLineRows(100);
  ASSERT_EQ(full.size(), 40u);
  EXPECT_EQ(full.front(), 41);
  EXPECT_EQ(full.back(), 2);
  EXPECT_EQ(cpuLineRows(57).size(), 22u);  // 22.8
  EXPECT_EQ(cpuLineRows(2).size(), 0u);
  EXPECT_TRUE(cpuLineRows(-1).empty());
}

// With no addresses the text is 无; otherwise the last of the first ten is shown, so twelve
// addresses give the tenth, 10.0.0.10.
TEST(MonitorStripTest, IpTextIsTheLastOfAtMostTenAddresses) {
  EXPECT_EQ(monitorIpText({}), "无");
  EXPECT_EQ(monitorIpText({"192.168.1.5", "10.0.0.7"}), "10.0.0.7");
  std::vector<std::string> many;
  for (int i = 1; i <= 12; ++i) many.push_back("10.0.0." + std::to_string(i));
  EXPECT_EQ(monitorIpText(many), "10.0.0.10");
}

class MonitorStripTimerTest : public ::testing::Test {
 protected:
  MonitorStripTimerTest() {
    system.procFiles["meminfo"] = memInfo(1000, 430);  // 57 %
    system.procFiles["stat"] = "cpu  1 0 1 100 0 0 0 0\ncpu0 1 0 1 100 0 0 0 0\n";
    system.procFiles["net/dev"] = "eth0: 4096 1 0 0 0 0 0 0 4096 1 0 0 0 0 0 0\n";
    system.systemTime = 134'000'000'000'000'000;
  }
  // Ticks until the period changes, at most `limit` times; returns the number of ticks.
  int tickUntilPeriodChanges(int limit = 1000) {
    // Each tick advances system time by 10'000, so CPU sampling always sees elapsed time.
    int period = strip.period(), ticks = 0;
    while (strip.period() == period && ticks < limit) {
      system.systemTime += 10'000;
      strip.tick();
      ++ticks;
    }
    return ticks;
  }

  FakeSystemInfo system;
  MonitorState state;
  std::uint64_t trims = 0;
  // The trim callback counts its calls and returns the count, which the trim test treats as the
  // request number a report must carry.
  MonitorStrip strip{state, system, [this] { return ++trims; }};
};

// Before the first tick there is no CPU load and the memory text shows 30 %. One tick reads every
// figure, sets the sampling period and stores the first CPU load, 100, in the shared state as
// well.
TEST_F(MonitorStripTimerTest, SamplingTickRefreshesEveryFigure) {
  EXPECT_FALSE(strip.hasCpuLoad());
  EXPECT_EQ(strip.memoryText(), "内存\n30%");
  strip.tick();
  EXPECT_EQ(strip.period(), kSamplingPeriodMs);
  EXPECT_EQ(strip.memoryBarWidth(), 74);
  EXPECT_EQ(strip.memoryText(), "内存\n57%");
  EXPECT_EQ(strip.netSpeedText(), "    0.0K/s\n    0.0K/s");
  ASSERT_TRUE(strip.hasCpuLoad());
  EXPECT_EQ(strip.cpuLoad(), 100);
  EXPECT_EQ(state.cpuLoad, 100);
}

// startTrim calls the trimmer at once, sets the snapshot's load to -1 and switches to the emptying
// period. The 74-pixel bar then loses one pixel per tick, reading one file each time, and once
// empty it trims again. It refills to the new load, 40 × 1.3 = 52 pixels, one per tick, then
// resumes sampling without a third trim.
TEST_F(MonitorStripTimerTest, TrimEmptiesTheBarTrimsAgainAndRefillsToTheNewLoad) {
  strip.tick();
  strip.startTrim();
  EXPECT_EQ(trims, 1u);
  EXPECT_EQ(strip.period(), kEmptyingPeriodMs);
  EXPECT_EQ(state.memorySnapshot.memoryLoad, -1);

  system.procFiles["meminfo"] = memInfo(1000, 600);  // 40 % after the trim
  int readsBefore = system.procReads;
  EXPECT_EQ(tickUntilPeriodChanges(), 74);
  EXPECT_EQ(system.procReads - readsBefore, 74) << "only the CPU is sampled while emptying";
  EXPECT_EQ(strip.memoryBarWidth(), 0);
  EXPECT_EQ(trims, 2u);
  EXPECT_EQ(strip.period(), kRefillingPeriodMs);

  EXPECT_EQ(tickUntilPeriodChanges(), 52);
  EXPECT_EQ(strip.memoryBarWidth(), 52);
  EXPECT_EQ(state.memorySnapshot.memoryLoad, 40);
  EXPECT_EQ(strip.period(), kSamplingPeriodMs);
  EXPECT_EQ(trims, 2u);
}

// The result counts from the available memory at the double click to the end of the pass
// that the empty bar asked for; earlier passes end nothing.
TEST_F(MonitorStripTimerTest, TheTrimReportsTheMeasuredChangeOnceItsLastPassEnded) {
  strip.tick();
  strip.startTrim();  // request 1
  system.procFiles["meminfo"] = memInfo(4'000'000, 1'000'000);
  strip.startTrim();  // a second double click starts over: request 2
  // Requests 1 and 2 come before the bar has emptied, so their reports return false and no result
  // text exists yet.
  EXPECT_FALSE(strip.trimFinished({1, 1, 0})) << "a pass of the trim that was started over";
  EXPECT_FALSE(strip.trimFinished({2, 1, 0})) << "the first pass: the bar is not empty yet";
  system.procFiles["meminfo"] = memInfo(4'000'000, 1'000'000 + 300 * 1024);
  // Emptying the bar makes the third trim call, the pass whose report can end the trim.
  tickUntilPeriodChanges();  // emptied: request 3
  ASSERT_EQ(trims, 3u);
  EXPECT_TRUE(strip.trimResult().empty());
  EXPECT_FALSE(strip.trimFinished({2, 1, 0}));
  // Only a report with request 3 finishes it; available memory rose by 300 × 1024 kB, which is 300
  // MB, and its third number, 2, is the refused-process count. A second report for the same
  // request returns false.
  EXPECT_TRUE(strip.trimFinished({3, 1, 2}));
  EXPECT_EQ(strip.trimResult(), "已释放 300 MB，2 个进程被系统拒绝");
  EXPECT_FALSE(strip.trimFinished({3, 1, 0})) << "reported once";
}

// Freed memory is after minus before in whole megabytes, floored (12 MB + 5 bytes gives 12) and
// never below 0. A non-zero third number appends the refused count, and a zero second number gives
// the refusal text instead.
TEST(MonitorTrimTest, ResultTexts) {
  constexpr std::int64_t MB = 1024 * 1024;
  struct Case {
    std::int64_t before, after;
    TrimReport report;
    const char* text;
  } cases[] = {
      {100 * MB, 112 * MB + 5, {1, 3, 0}, "已释放 12 MB"},
      {100 * MB, 90 * MB, {1, 3, 0}, "已释放 0 MB"},  // others took more meanwhile
      {100 * MB, 100 * MB, {1, 1, 4}, "已释放 0 MB，4 个进程被系统拒绝"},
      {100 * MB, 100 * MB, {1, 0, 1}, "系统拒绝了内存清理"},
  };
  for (const auto& c : cases) EXPECT_EQ(trimResultText(c.before, c.after, c.report), c.text);
}

// Who is trimmed: never more than the user's own processes, and for root only its session.
TEST(MonitorTrimTest, TargetsAreOwnProcessesAndWithThePrivilegeTheUsersOrRootsSession) {
  //                pid ppid sid  uid
  const std::vector<ProcessFacts> machine = {
      {1, 0, 1, 0},           // init
      {2, 0, 0, 0},           // a kernel thread
      {500, 1, 500, 0},       // a root daemon
      {900, 1, 900, 1000},    // the user's session leader
      {901, 900, 900, 1000},  // the user's shell
      {950, 901, 900, 1000},  // the program, run by the user
      {951, 950, 900, 1000},  // a tool it started
      {952, 951, 900, 1000},  // a helper of that tool
      {960, 1, 960, 1000},    // another program of the user, elsewhere
      {970, 1, 970, 1001},    // another user
  };
  const ProcessFacts user = machine[5];
  // Without the privilege only the program, 950, and its descendants through ppid are targets;
  // with it every process of uid 1000, in any session.
  EXPECT_EQ(trimTargets(machine, user, false), (std::vector<int>{950, 951, 952}));
  EXPECT_EQ(trimTargets(machine, user, true), (std::vector<int>{900, 901, 950, 951, 952, 960}));

  //                              pid  ppid sid uid
  const ProcessFacts root = {700, 500, 700, 0};
  std::vector<ProcessFacts> asRoot = machine;
  asRoot.push_back(root);
  asRoot.push_back({701, 700, 700, 0});     // its tool
  asRoot.push_back({702, 1, 700, 0});       // left over in its session
  asRoot.push_back({703, 701, 703, 1000});  // a tool's child that moved on to a session of its own
  // Descendants count regardless of uid or session, so 703 is a target either way; the privilege
  // adds 702, left in root's session under another parent, but no other root process.
  EXPECT_EQ(trimTargets(asRoot, root, true), (std::vector<int>{700, 701, 702, 703}));
  EXPECT_EQ(trimTargets(asRoot, root, false), (std::vector<int>{700, 701, 703}));
}

// MemTotal 0 gives load 0 and a target width of 0; refilling must still end, after a single tick.
TEST_F(MonitorStripTimerTest, RefillEndsEvenWhenTheMemoryLoadIsZero) {
  system.procFiles["meminfo"] = "MemTotal: 0 kB\n";
  strip.startTrim();
  tickUntilPeriodChanges();
  ASSERT_EQ(strip.period(), kRefillingPeriodMs);
  EXPECT_EQ(tickUntilPeriodChanges(), 1);
  EXPECT_EQ(strip.period(), kSamplingPeriodMs);
}

// Without a stat file the CPU load reads -1.
TEST_F(MonitorStripTimerTest, UnreadableCpuTimesDrawMinusOne) {
  system.procFiles.erase("stat");
  strip.tick();
  EXPECT_EQ(strip.cpuLoad(), -1);
}

// The 183-wide strip goes left of the main window when at least 9 pixels remain: 192 - 183 = 9
// fits, but 191 leaves 8. In that case it goes to the main window's left plus the avatar frame's
// width, 191 + 52 = 243. Its top is the main window's 50 plus 30.
TEST(MonitorDockingTest, PlacementBesideTheMainWindow) {
  const MonitorRect avatarFrame{0, 0, 52, 52};
  struct Case {
    int mainLeft;
    MonitorPoint place;
  } cases[] = {
      {100, {152, 80}},  // no room on the left: right of the avatar frame
      {191, {243, 80}},  // 183 + 8 is not enough
      {192, {9, 80}},
      {300, {117, 80}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(monitorWindowPlacement({c.mainLeft, 50, 441, 454}, avatarFrame, 183), c.place) << c.mainLeft;
}

// With the pointer over it, a strip within snapping distance moves flush to the edge (8, 8 goes to
// 0, 0). One slid off-screen comes fully back, at the right to 1920 - 183 = 1737. The far border
// pixel (683, 352) still counts as over the strip.
TEST(MonitorDockingTest, PointerOverTheStripSnapsItToTheEdgesAndKeepsItOpen) {
  const int screen = 1920, width = 183, height = 52;
  struct Case {
    const char* what;
    MonitorPoint window;
    MonitorPoint pointer;
    MonitorPoint to;
    bool settled;
  } cases[] = {
      {"near the top left", {8, 8}, {20, 20}, {0, 0}, false},
      {"slid up, pointer on the 2-pixel strip", {500, -50}, {600, 1}, {500, 0}, false},
      {"slid left", {-181, 300}, {0, 320}, {0, 300}, false},
      {"slid right", {1918, 300}, {1919, 320}, {1737, 300}, false},
      {"near the right edge", {1729, 300}, {1800, 320}, {1737, 300}, false},
      {"pointer on the far border line", {500, 300}, {683, 352}, {500, 300}, false},
      {"away from every edge", {500, 300}, {510, 310}, {500, 300}, true},
  };
  for (const auto& c : cases) {
    MonitorMouseStep step = monitorMouseStep(c.pointer, {c.window.x, c.window.y, width, height}, screen);
    EXPECT_TRUE(step.pointerOver) << c.what;
    EXPECT_EQ(step.position, c.to) << c.what;
    EXPECT_EQ(step.settled, c.settled) << c.what;
  }
}

// With the pointer away, a strip at the top slides up 25 pixels per tick until 2 of its 52 rows
// show (y = -50). At the left or right it slides 15 pixels per tick until 2 columns remain (x =
// -181 or 1918), the final step cut short. The top edge is handled before the left, and a strip
// merely near an edge stays put.
TEST(MonitorDockingTest, PointerAwaySlidesTheStripOneStepPerTick) {
  const int screen = 1920, width = 183, height = 52;
  const MonitorPoint away{900, 900};
  struct Case {
    const char* what;
    MonitorPoint from;
    MonitorPoint to;
  } cases[] = {
      {"top: 25 up", {500, 0}, {500, -25}},
      {"top: again", {500, -25}, {500, -50}},
      {"top: 2 pixels stay", {500, -50}, {500, -50}},
      {"top: beyond, back to 2 pixels", {500, -60}, {500, -50}},
      {"top wins over left", {0, 0}, {0, -25}},
      {"left: 15 out", {0, 300}, {-15, 300}},
      {"left: last step", {-165, 300}, {-180, 300}},
      {"left: 2 pixels stay", {-180, 300}, {-181, 300}},
      {"right: 15 out", {1737, 300}, {1752, 300}},
      {"right: last step", {1902, 300}, {1917, 300}},
      {"right: 2 pixels stay", {1917, 300}, {1918, 300}},
      {"off the edges", {500, 300}, {500, 300}},
      {"within the snap distance but not at the edge", {5, 300}, {5, 300}},
  };
  for (const auto& c : cases) {
    MonitorMouseStep step = monitorMouseStep(away, {c.from.x, c.from.y, width, height}, screen);
    EXPECT_FALSE(step.pointerOver) << c.what;
    EXPECT_EQ(step.position, c.to) << c.what;
    EXPECT_EQ(step.settled, c.from == c.to) << c.what;
    // Until the pointer has been over it, the strip stays where it opened.
    MonitorMouseStep before = monitorMouseStep(away, {c.from.x, c.from.y, width, height}, screen, false);
    EXPECT_EQ(before.position, c.from) << c.what;
    EXPECT_TRUE(before.settled) << c.what;
  }
}

// The avatar, the gap to the strip and the strip with its right and bottom border lines all keep
// it open; pointerOverStrip begins at the strip's left edge, 362.
TEST(MonitorDockingTest, ThePointerOnItsWayFromTheAvatarToTheStripKeepsItOpen) {
  const MonitorRect avatar{310, 60, 52, 52}, strip{362, 80, 183, 52};
  EXPECT_TRUE(pointerBetweenAvatarAndStrip({330, 70}, avatar, strip));   // on the avatar
  EXPECT_TRUE(pointerBetweenAvatarAndStrip({365, 75}, avatar, strip));   // the gap above the strip
  EXPECT_TRUE(pointerBetweenAvatarAndStrip({545, 132}, avatar, strip));  // the strip's border
  EXPECT_FALSE(pointerBetweenAvatarAndStrip({330, 140}, avatar, strip));
  EXPECT_FALSE(pointerBetweenAvatarAndStrip({600, 90}, avatar, strip));
  EXPECT_TRUE(pointerOverStrip({362, 80}, strip));
  EXPECT_FALSE(pointerOverStrip({361, 80}, strip));
}

// Hovering the avatar opens a closed strip; leaving closes an open strip unless it asked to stay
// open or the pointer is heading towards it.
TEST(MonitorDockingTest, HoverOpensAndClosesUnlessTheStripAskedToStay) {
  struct Case {
    bool open, keepOpen, overAvatar, towardsStrip;
    MonitorHoverAction action;
  } cases[] = {
      {false, false, true, false, MonitorHoverAction::Open}, {false, false, false, false, MonitorHoverAction::None},
      {true, false, true, false, MonitorHoverAction::None},  {true, false, false, false, MonitorHoverAction::Close},
      {true, true, false, false, MonitorHoverAction::None},  {true, false, false, true, MonitorHoverAction::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(monitorHoverAction(c.open, c.keepOpen, c.overAvatar, c.towardsStrip), c.action)
        << c.open << c.keepOpen << c.overAvatar << c.towardsStrip;
  }
}

}  // namespace
}  // namespace lz
