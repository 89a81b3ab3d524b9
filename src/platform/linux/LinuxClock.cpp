#include "platform/linux/LinuxClock.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace lz {

LinuxClock::LinuxClock() {
  if (const char* file = std::getenv("LZ_TEST_CLOCK_FILE")) m_testClockFile = file;
}

DateTime LinuxClock::localNow() {
  if (!m_testClockFile.empty() && readTestClock()) {
    // Calendar arithmetic in UTC terms: the moment in the file has no zone and gets none.
    const std::time_t seconds = static_cast<std::time_t>(m_testBaseSeconds + (steadyMs() - m_testBaseSteadyMs) / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
  }
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool LinuxClock::readTestClock() {
  struct stat info {};
  if (stat(m_testClockFile.c_str(), &info) != 0) {
    m_testFileStamp = -1;
    m_testClockSet = false;
    return false;
  }
  const std::int64_t stamp = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  if (stamp == m_testFileStamp) return m_testClockSet;
  m_testFileStamp = stamp;
  m_testClockSet = false;
  std::ifstream in(m_testClockFile);
  std::string line;
  std::getline(in, line);
  std::tm parts{};
  if (std::sscanf(line.c_str(), "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                  &parts.tm_min, &parts.tm_sec) != 6)
    return false;
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  m_testBaseSeconds = static_cast<std::int64_t>(timegm(&parts));
  m_testBaseSteadyMs = steadyMs();
  m_testClockSet = true;
  return true;
}

std::int64_t LinuxClock::uptimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t LinuxClock::steadyMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace lz
