#include "platform/linux/LinuxClock.h"

#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace lz {

// A timer set far ahead on the wall clock that the kernel cancels whenever that clock is set
// discontinuously (including on resume); its descriptor then becomes readable. For the test
// clock, the folder of the clock file is watched instead: tests replace the file by renaming.
struct LinuxClock::JumpWatch {
  int timerFd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  std::unique_ptr<QFileSystemWatcher> testFileWatch;
  std::function<void()> handler;

  ~JumpWatch() {
    notifier.reset();
    if (timerFd >= 0) close(timerFd);
  }
};

LinuxClock::LinuxClock() {
#ifdef LZ_TEST_HOOKS
  if (const char* file = std::getenv("LZ_TEST_CLOCK_FILE")) m_testClockFile = file;
#endif
}

LinuxClock::~LinuxClock() = default;

void LinuxClock::setJumpHandler(std::function<void()> handler) {
  m_jumpWatch = std::make_unique<JumpWatch>();
  m_jumpWatch->handler = std::move(handler);
  JumpWatch& watch = *m_jumpWatch;
  if (!m_testClockFile.empty()) {
    const QFileInfo file(QString::fromStdString(m_testClockFile));
    watch.testFileWatch = std::make_unique<QFileSystemWatcher>(QStringList{file.absolutePath()});
    QObject::connect(watch.testFileWatch.get(), &QFileSystemWatcher::directoryChanged, [&watch] { watch.handler(); });
    return;
  }
  watch.timerFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (watch.timerFd < 0) return;
  armJumpTimer();
  watch.notifier = std::make_unique<QSocketNotifier>(watch.timerFd, QSocketNotifier::Read);
  QObject::connect(watch.notifier.get(), &QSocketNotifier::activated, [this] {
    std::uint64_t expirations = 0;
    // ECANCELED is the jump; anything else is the far-off expiry, which cannot come.
    [[maybe_unused]] const ssize_t got = read(m_jumpWatch->timerFd, &expirations, sizeof expirations);
    armJumpTimer();
    m_jumpWatch->handler();
  });
}

void LinuxClock::armJumpTimer() {
  itimerspec far{};
  far.it_value.tv_sec = std::time(nullptr) + 10L * 365 * 24 * 3600;
  timerfd_settime(m_jumpWatch->timerFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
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
