// Processor cost of the open monitor strip at rest. Runs the program's event loop for a
// while without the strip (the baseline) and then as long with it open, and prints the
// process's user + system time from /proc/self/stat as a share of one core for both.
//
//   Xvfb :72 -screen 0 1280x1024x24 &   DISPLAY=:72 ./bench_monitor_idle [seconds per phase]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "monitor/MonitorController.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "settings/StartupSettings.h"

namespace {

// utime + stime of this process in seconds (fields 14 and 15 of /proc/self/stat).
double processCpuSeconds() {
  std::ifstream file("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long userTicks = 0, systemTicks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) userTicks = std::stoull(field);
    if (index == 15) {
      systemTicks = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for `seconds` and returns the share of one core used meanwhile.
double measure(int seconds) {
  QElapsedTimer wall;
  double cpuBefore = processCpuSeconds();
  wall.start();
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  double cpu = processCpuSeconds() - cpuBefore;
  return 100.0 * cpu / (static_cast<double>(wall.elapsed()) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

  lz::LoadedSettings settings;
  lz::LinuxSystemInfo system;
  lz::MonitorController controller(settings, system);

  measure(2);  // start-up work settles
  double baseline = measure(seconds);
  controller.open(QRect(100, 100, 441, 454), QRect(0, 0, 52, 52));
  measure(2);
  double withStrip = measure(seconds);
  std::printf("event loop alone: %.2f %% of one core over %d s\n", baseline, seconds);
  std::printf("strip open      : %.2f %% of one core over %d s (target < 1 %%)\n", withStrip, seconds);
  std::printf("strip share     : %.2f %%\n", withStrip - baseline);
  return 0;
}
