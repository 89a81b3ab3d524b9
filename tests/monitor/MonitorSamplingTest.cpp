/*
 * Tests the parsers and formulas behind the system monitor, then the sampling functions that read
 * the same files through FakeSystemInfo. The parsers cover /proc/meminfo, /proc/net/dev and
 * /proc/net/route; the formulas cover the choice of network interface, the speed texts and the CPU
 * load. The sampling functions keep their history in a MonitorState: the previous idle and system
 * times, the last load and the chosen interface. Each result therefore depends on the calls made
 * before it on the same state.
 */
#include <gtest/gtest.h>

#include "monitor/MonitorSampling.h"
#include "platform/fake/FakeSystemInfo.h"

namespace lz {
namespace {

// memoryLoad is (total - available) / total as a percentage: 1000 and 430 give 57. Without
// MemAvailable, free + buffers + cached stands in: 200 + 50 + 150 = 400 of 1000, load 60. A
// missing or zero total, no free figure, or more available than total all give 0. In the garbage
// case the unreadable MemTotal is skipped, the later one counts and the last line without kB is
// still read: 200 of 800 gives 75.
TEST(MonitorSamplingTest, MemoryLoadFromMemInfo) {
  struct Case {
    const char* what;
    const char* text;
    int load;
  } cases[] = {
      {"available over total", "MemTotal:  1000 kB\nMemFree:  100 kB\nMemAvailable:  430 kB\n", 57},
      {"all in use", "MemTotal: 1000 kB\nMemAvailable: 0 kB\n", 100},
      {"old kernel: free + buffers + cached", "MemTotal: 1000 kB\nMemFree: 200 kB\nBuffers: 50 kB\nCached: 150 kB\n",
       60},
      {"no total", "MemFree: 200 kB\nMemAvailable: 300 kB\n", 0},
      {"zero total", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", 0},
      {"nothing about free memory", "MemTotal: 1000 kB\nSwapTotal: 5 kB\n", 0},
      {"more available than total", "MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 0},
      {"garbage and a truncated last line", "Mem\nMemTotal: abc kB\nMemTotal: 800 kB\nMemAvailable: 200", 75},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parseMemInfo(c.text).memoryLoad, c.load) << c.what;

  // Totals come back in bytes: kB times 1024.
  MemoryStatus status = parseMemInfo(cases[0].text);
  EXPECT_EQ(status.totalPhysical, 1000u * 1024);
  EXPECT_EQ(status.availablePhysical, 430u * 1024);
}

// Received bytes are the first number after the name and sent bytes the ninth. eth0 shows that the
// name may touch its first number and that extra columns are tolerated. wlan0, with three numbers,
// is dropped, and big shows full 64-bit counters kept.
TEST(MonitorSamplingTest, NetDevRowsKeepBothByteCountersAndSkipBrokenLines) {
  const char* text =
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
      "carrier compressed\n"
      "    lo:    3267      29    0    0    0     0          0         0     3267      29    0    0    0     0  "
      "     0          0\n"
      "  eth0:102056178 3698 0 0 0 0 0 0 219864 3111 0 0 0 0 0 0 17 18\n"  // no blank after ':', extra columns
      "  wlan0: 5 6 7\n"                                                   // too few columns
      "  big: 18446744073709551615 0 0 0 0 0 0 0 4294967296 0 0 0 0 0 0 0\n";
  auto rows = parseNetDev(text);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "lo");
  EXPECT_EQ(rows[1].name, "eth0");
  EXPECT_EQ(rows[1].receivedBytes, 102056178u);
  EXPECT_EQ(rows[1].sentBytes, 219864u);
  EXPECT_EQ(rows[2].receivedBytes, 18446744073709551615u);
  EXPECT_EQ(rows[2].sentBytes, 4294967296u);
}

// /proc/net/route as the kernel writes it: hexadecimal addresses, flags 0x1 = up.
const char* const kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT           \n";

// A default route needs an all-zero destination and mask; among several, the lowest metric wins,
// 100 over 600. A row without the up flag, or only local networks, give an empty name.
TEST(MonitorSamplingTest, DefaultRouteFromProcNetRoute) {
  struct Case {
    const char* what;
    std::string table;
    const char* interface;
  } cases[] = {
      {"the default route",
       std::string(kRouteHeader) + "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
                                   "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
       "eth0"},
      {"the lowest metric of two",
       std::string(kRouteHeader) + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                   "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
       "eth0"},
      {"a route that is down",
       std::string(kRouteHeader) + "eth0\t00000000\t0101A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", ""},
      {"only local networks",
       std::string(kRouteHeader) + "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", ""},
      {"header only", kRouteHeader, ""},
      {"garbage", "eth0 zz\n\n\t\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDefaultRouteInterface(c.table), c.interface) << c.what;
}

// The interface named by the default route is taken even with zero counters or busier rivals; a
// route naming an unlisted interface is ignored. Otherwise physical interfaces come before virtual
// ones such as docker0, veth or bridges, and lo comes last. Both counters must be at least 2 for
// an interface to qualify.
TEST(MonitorSamplingTest, ChoosesTheRoutedInterfaceElseTheBusiestPhysicalOne) {
  using Rows = std::vector<NetInterfaceCounters>;
  struct Case {
    const char* what;
    Rows rows;
    const char* route;
    const char* chosen;  // nullptr: none
  } cases[] = {
      {"the default route wins over a busier bridge", Rows{{"lo", 900, 900}, {"eth0", 50, 50}, {"docker0", 9000, 9000}},
       "eth0", "eth0"},
      {"the routed interface even before its first packets", Rows{{"lo", 900, 900}, {"wg0", 0, 0}}, "wg0", "wg0"},
      {"no route: the busiest physical one, whatever its place",
       Rows{{"lo", 90000, 90000},
            {"eth0", 9000, 100},
            {"wlan0", 50, 50},
            {"docker0", 90000, 90000},
            {"veth1a2b", 80000, 80000}},
       "", "eth0"},
      {"a route to an interface that is not listed", Rows{{"lo", 900, 900}, {"eth1", 60, 60}}, "eth0", "eth1"},
      {"only bridges and loopback: a bridge", Rows{{"lo", 900, 900}, {"br-1f2e", 5, 5}, {"virbr0", 70, 70}}, "",
       "virbr0"},
      {"only loopback", Rows{{"lo", 900, 900}}, "", "lo"},
      {"a counter below 2 disqualifies", Rows{{"eth0", 90, 1}, {"docker0", 30, 30}}, "", "docker0"},
      {"none qualifies", Rows{{"eth0", 1, 900}}, "", nullptr},
      {"empty table", Rows{}, "", nullptr},
  };
  for (const auto& c : cases) {
    const NetInterfaceCounters* chosen = chooseInterface(c.rows, c.route);
    if (!c.chosen) {
      EXPECT_EQ(chosen, nullptr) << c.what;
    } else {
      ASSERT_NE(chosen, nullptr) << c.what;
      EXPECT_EQ(chosen->name, c.chosen) << c.what;
    }
  }
  // docker0 and a br- prefix count as virtual; a plain bridge0 does not.
  EXPECT_TRUE(isVirtualInterface("docker0"));
  EXPECT_TRUE(isVirtualInterface("br-0a1b2c"));
  EXPECT_FALSE(isVirtualInterface("bridge0"));  // a name of the user's own choosing
  EXPECT_FALSE(isVirtualInterface("enp3s0"));
}

// Units step by 1024 and change as soon as the one-decimal text would reach 1000.0: 999.95 K
// rounds up, so it shows 1.0M. 51200 K is 51200 / 1024 = 50.0 M, and a negative input shows
// 0.0K/s.
TEST(MonitorSamplingTest, SpeedTextsSwitchUnitSoTheyStayBelowOneThousand) {
  struct Case {
    double kilobytes;
    const char* text;
  } cases[] = {
      {0, "0.0K/s"},
      {12.5, "12.5K/s"},
      {3, "3.0K/s"},
      {256 / 1024.0, "0.3K/s"},
      {0.04, "0.0K/s"},
      {999.94, "999.9K/s"},
      {999.95, "1.0M/s"},  // would round to 1000.0K/s
      {51200, "50.0M/s"},  // the figure that overflowed the label
      {12.3 * 1024, "12.3M/s"},
      {999.9 * 1024, "999.9M/s"},
      {1.2 * 1024 * 1024, "1.2G/s"},
      {999.9 * 1024 * 1024, "999.9G/s"},
      {2048.0 * 1024 * 1024, "2.0T/s"},
      {-5, "0.0K/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(speedText(c.kilobytes), c.text) << c.kilobytes;
}

// nextSpeedText divides (counter - previous) by 1024 and stores the counter in previous; the first
// call, with previous 0, only records it. Then 12800 bytes give 12.5K. The jump to 2^32 - 1024 is
// 2147470848 bytes, about 2.0G. Crossing 2^32 adds 3072 bytes, 3.0K, so nothing wraps at 32 bits.
// A falling counter shows 0.0 and the count restarts from 500.
TEST(MonitorSamplingTest, SpeedFollowsTheCounterAndIsNeverNegative) {
  const std::uint64_t twoTo31 = 2147483648u, twoTo32 = 4294967296u;
  struct Step {
    const char* what;
    std::uint64_t counter;
    const char* text;
  } steps[] = {
      {"first sample", twoTo31 - 1024, "0.0K/s"}, {"12.5 KB more, past 2^31", twoTo31 + 11776, "12.5K/s"},
      {"no traffic", twoTo31 + 11776, "0.0K/s"},  {"up to just below 2^32", twoTo32 - 1024, "2.0G/s"},
      {"past 2^32", twoTo32 + 2048, "3.0K/s"},    {"counter reset", 500, "0.0K/s"},
      {"after the reset", 500 + 1024, "1.0K/s"},
  };
  std::uint64_t previous = 0;
  for (const auto& s : steps) EXPECT_EQ(nextSpeedText(previous, s.counter), s.text) << s.what;
}

TEST(MonitorSamplingTest, CpuLoadFormulaAndClamping) {
  struct Case {
    const char* what;
    double idleBefore, timeBefore, idleNow, timeNow;
    int processors;
    int previousLoad;
    int load;
  } cases[] = {
      // The epoch is 1601, so the whole idle time over the whole system time is tiny.
      {"first sample", 0, 0, 5e11, 1.34e17, 2, 0, 100},
      {"four processors", 1e9, 1e15, 1e9 + 3e7, 1e15 + 1e7, 4, 0, 25},
      {"halves go up", 0, 1e15, 1.5e7, 1e15 + 1e7, 4, 0, 63},  // 62.5
      {"99.4 stays 99", 0, 1e15, 1.2e5, 1e15 + 1e7, 2, 0, 99},
      {"fully idle is at least 1", 0, 1e15, 2e7, 1e15 + 1e7, 2, 0, 1},
      {"idle beyond the elapsed time", 0, 1e15, 9e7, 1e15 + 1e7, 2, 0, 1},
      {"99.6 shows as 100", 0, 1e15, 8e4, 1e15 + 1e7, 2, 0, 100},
      {"time has not moved: previous load", 1e9, 1e15, 1e9 + 5, 1e15, 2, 37, 37},
  };
  for (const auto& c : cases) {
    MonitorState state;
    state.previousIdleTime = c.idleBefore;
    state.previousSystemTime = c.timeBefore;
    state.cpuLoad = c.previousLoad;
    EXPECT_EQ(nextCpuLoad(state, c.idleNow, c.timeNow, c.processors), c.load) << c.what;
    EXPECT_EQ(state.cpuLoad, c.load) << c.what;
    EXPECT_EQ(state.previousIdleTime, c.idleNow) << c.what;
    EXPECT_EQ(state.previousSystemTime, c.timeNow) << c.what;
  }
}

// The aggregate cpu line carries the given idle and I/O wait ticks as its fourth and fifth
// numbers, followed by two per-processor lines.
std::string procStat(std::uint64_t idle, std::uint64_t ioWait) {
  return "cpu  7008 0 5246 " + std::to_string(idle) + " " + std::to_string(ioWait) +
         " 0 199 0 0 0\n"
         "cpu0 2653 0 2093 45378 15 0 63 0 0 0\n"
         "cpu1 4354 0 3152 42276 318 0 135 0 0 0\n"
         "intr 211737 0 0 0\nctxt 388379\n";
}

TEST(MonitorSamplingTest, CpuLoadFromProcStatTicksAndTheWallClock) {
  FakeSystemInfo system;
  MonitorState state;
  // With no previous times the first call divides all idle time by all system time, which is tiny,
  // so the load is 100.
  system.systemTime = 134'000'000'000'000'000;
  system.procFiles["stat"] = procStat(80'000, 2'000);
  EXPECT_EQ(sampleCpuLoad(state, system), 100);

  // One second later, 1.5 s of idle and I/O wait on two processors: 100 - 150 / 2 = 25.
  system.systemTime += 10'000'000;
  // Idle 80000 to 80100 and I/O wait 2000 to 2050 add 150 ticks, the 1.5 s the formula divides by
  // 1 s times 2 processors.
  system.procFiles["stat"] = procStat(80'100, 2'050);
  EXPECT_EQ(sampleCpuLoad(state, system), 25);
}

// Empty text, no cpu line, an aggregate line with only three numbers, per-processor lines alone
// and a missing file all yield -1. In each case the previous times are left untouched, so the next
// good sample measures from the last good one.
TEST(MonitorSamplingTest, UnreadableCpuTimesGiveMinusOneAndKeepThePreviousValues) {
  FakeSystemInfo system;
  MonitorState state;
  state.previousIdleTime = 7;
  state.previousSystemTime = 9;
  for (const char* text : {"", "intr 1 2 3\n", "cpu  1 2 3\n", "cpu0 1 2 3 4\n"}) {
    system.procFiles["stat"] = text;
    EXPECT_EQ(sampleCpuLoad(state, system), -1) << text;
  }
  system.procFiles.clear();
  EXPECT_EQ(sampleCpuLoad(state, system), -1);
  EXPECT_EQ(state.previousIdleTime, 7);
  EXPECT_EQ(state.previousSystemTime, 9);
}

// Builds net/dev text with two header lines, received bytes first and sent bytes after seven other
// numbers, as parseNetDev reads them.
std::string netDev(const std::vector<NetInterfaceCounters>& rows) {
  std::string text = "Inter-|   Receive |  Transmit\n face |bytes packets|bytes packets\n";
  for (const auto& row : rows)
    text += "  " + row.name + ": " + std::to_string(row.receivedBytes) + " 1 0 0 0 0 0 0 " +
            std::to_string(row.sentBytes) + " 1 0 0 0 0 0 0\n";
  return text;
}

// The first sample only records eth0's counters and shows zero; the second shows differences of
// 12800 bytes sent and 2048 received. A moved route or a vanished interface restarts from zero
// rather than measuring one interface against another's counters.
TEST(MonitorSamplingTest, NetSpeedsFollowTheChosenInterfaceUntilItVanishesOrTheRouteMoves) {
  FakeSystemInfo system;
  MonitorState state;

  // lo, eth0 and docker0, no route yet: eth0, not the busier bridge.
  system.procFiles["net/dev"] = netDev({{"lo", 100, 100}, {"eth0", 5000, 3000}, {"docker0", 90000, 90000}});
  NetSpeedTexts first = sampleNetCounters(state, system);
  EXPECT_EQ(first.sent, "0.0K/s");
  EXPECT_EQ(first.received, "0.0K/s");
  EXPECT_EQ(state.interfaceName, "eth0");

  // Sent comes first. A new, busier interface does not change the choice.
  system.procFiles["net/dev"] = netDev(
      {{"lo", 100, 100}, {"eth0", 5000 + 2048, 3000 + 12800}, {"wlan0", 90000, 90000}, {"docker0", 90000, 90000}});
  NetSpeedTexts second = sampleNetCounters(state, system);
  EXPECT_EQ(second.sent, "12.5K/s");
  EXPECT_EQ(second.received, "2.0K/s");
  EXPECT_EQ(state.interfaceName, "eth0");

  // The default route moves to wlan0: followed, and its first figures are 0.0.
  system.procFiles["net/route"] =
      std::string(kRouteHeader) + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
  NetSpeedTexts moved = sampleNetCounters(state, system);
  EXPECT_EQ(moved.sent, "0.0K/s");
  EXPECT_EQ(state.interfaceName, "wlan0");
  system.procFiles.erase("net/route");

  // wlan0 is gone: eth0 is chosen again, from 0.0, not its counters since boot.
  system.procFiles["net/dev"] = netDev({{"lo", 100, 100}, {"eth0", 9000, 9000}, {"docker0", 99000, 99000}});
  NetSpeedTexts afterVanish = sampleNetCounters(state, system);
  EXPECT_EQ(afterVanish.sent, "0.0K/s");
  EXPECT_EQ(afterVanish.received, "0.0K/s");
  EXPECT_EQ(state.interfaceName, "eth0");

  // An unreadable net/dev shows zero in both directions.
  system.procFiles.erase("net/dev");
  NetSpeedTexts unreadable = sampleNetCounters(state, system);
  EXPECT_EQ(unreadable.sent, "0.0K/s");
  EXPECT_EQ(unreadable.received, "0.0K/s");
}

// eth0 with a received counter of 1 does not qualify, so no name is stored; once both counters
// reach 4096 the next sample picks it.
TEST(MonitorSamplingTest, NoQualifyingInterfaceShowsZeroAndKeepsLooking) {
  FakeSystemInfo system;
  MonitorState state;
  system.procFiles["net/dev"] = netDev({{"eth0", 1, 0}});
  EXPECT_EQ(sampleNetCounters(state, system).sent, "0.0K/s");
  EXPECT_EQ(state.interfaceName, "");

  system.procFiles["net/dev"] = netDev({{"eth0", 4096, 4096}});
  sampleNetCounters(state, system);
  EXPECT_EQ(state.interfaceName, "eth0");
}

}  // namespace
}  // namespace lz
