// The real clock and its test hook: a file that sets the time the program sees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/linux/LinuxClock.h"

namespace lz {

void PrintTo(const DateTime& t, std::ostream* out) {
  *out << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":" << t.second;
}

namespace {

namespace fs = std::filesystem;

class LinuxClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = fs::temp_directory_path() / ("lz-clock-" + std::to_string(getpid()));
    setenv("LZ_TEST_CLOCK_FILE", file.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LZ_TEST_CLOCK_FILE");
    fs::remove(file);
  }
  void write(const std::string& text) {
    // A new file each time, so the change is seen even within one tick of the file clock.
    fs::remove(file);
    std::ofstream(file) << text << "\n";
  }
  fs::path file;
};

TEST_F(LinuxClockTest, AFileSetsTheMomentAndTheClockRunsOnFromIt) {
  LinuxClock clock;
  write("2030-12-31 23:59:59");
  const DateTime start = clock.localNow();
  EXPECT_LE(start, (DateTime{2031, 1, 1, 0, 0, 0}));
  EXPECT_GE(start, (DateTime{2030, 12, 31, 23, 59, 59}));
  // It runs on: the new year comes within a second or so.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (clock.localNow().year != 2031 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(clock.localNow().year, 2031);

  write("2032-02-29 14:30:55");  // a jump, as after a sleep
  const DateTime jumped = clock.localNow();
  EXPECT_EQ((DateTime{jumped.year, jumped.month, jumped.day, jumped.hour, jumped.minute, 0}),
            (DateTime{2032, 2, 29, 14, 30, 0}));
}

TEST_F(LinuxClockTest, WithoutAUsableFileTheRealTimeCounts) {
  LinuxClock clock;
  for (const char* text : {"", "tomorrow", "2040-01-01"}) {
    write(text);
    EXPECT_LT(clock.localNow().year, 2040) << text;
  }
  write("2040-01-01 00:00:00");
  EXPECT_EQ(clock.localNow().year, 2040);
  fs::remove(file);
  EXPECT_LT(clock.localNow().year, 2040);
  unsetenv("LZ_TEST_CLOCK_FILE");
  std::ofstream(file) << "2040-01-01 00:00:00\n";
  EXPECT_LT(LinuxClock().localNow().year, 2040) << "only the variable enables the hook";
}

}  // namespace
}  // namespace lz
