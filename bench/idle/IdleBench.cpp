// What the panel costs while it waits: CPU and wake-ups (voluntary and involuntary context
// switches of all its threads) over a quiet span, first with the panel shown, then docked
// away at the screen edge after a click elsewhere, as a person leaves it.
//
// Usage: lz_idle_bench [seconds per span] [panel executable]   (default 60 s and the panel
// this build made; needs DISPLAY and xdotool)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Launch.h"

using namespace lzbench;

namespace {

struct Span {
  double cpuPercent = 0;
  double wakeupsPerSecond = 0;
  int threads = 0;
};

// Samples the threads every quarter second (reading /proc does not wake the panel), so the
// switches of a pool thread that ends during the span still count.
Span measure(pid_t pid, int seconds) {
  ThreadTally tally;
  tally.sample(pid);
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    tally.sample(pid);
  }
  const double elapsed = msBetween(start, Clock::now()) / 1000.0;
  Span span;
  span.cpuPercent = 100.0 * static_cast<double>(tally.runNanoseconds()) / 1e9 / elapsed;
  span.wakeupsPerSecond = static_cast<double>(tally.switches()) / elapsed;
  span.threads = tally.threadsSeen();
  return span;
}

bool run(const std::vector<std::string>& argv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  const pid_t pid = spawnProgram(argv, env, fs::current_path());
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  RootWatch watch;
  if (!watch.connected()) {
    std::fprintf(stderr, "no X display (set DISPLAY, or run bench/startup.sh)\n");
    return 1;
  }
  RunFolder folder(argc > 2 ? fs::path(argv[2]) : fs::path(LZ_PANEL_PROGRAM));
  const pid_t pid = spawnProgram({folder.program().string()}, folder.environment(), folder.runDir());
  const auto mapped = pid > 0 ? watch.waitMapped(pid, 60000) : std::nullopt;
  if (!mapped) {
    std::fprintf(stderr, "the panel showed no window\n");
    endProgram(pid);
    return 1;
  }
  waitQuiet(pid, 2000, 30000);
  const Span shown = measure(pid, seconds);

  // A click on the empty desktop, away from the panel, docks it at the edge it sits on.
  watch.drain();
  const bool clicked = run({"xdotool", "mousemove", "--sync", "1000", "900", "click", "1"});
  const bool docked = clicked && watch.waitMovedOffScreen(mapped->window, 10000);
  Span away;
  if (docked) {
    waitQuiet(pid, 2000, 30000);
    away = measure(pid, seconds);
  }
  endProgram(pid);
  folder.endProgramsRunningHere();

  std::printf("idle over %d s (%d threads)\n", seconds, shown.threads);
  std::printf("  shown:       CPU %.4f %%  wake-ups %.2f per s   goal < 0.02 %% and <= 1 per s  %s\n", shown.cpuPercent,
              shown.wakeupsPerSecond, shown.cpuPercent < 0.02 && shown.wakeupsPerSecond <= 1 ? "met" : "NOT met");
  if (docked)
    std::printf("  docked away: CPU %.4f %%  wake-ups %.2f per s   goal <= 0.1 per s  %s\n", away.cpuPercent,
                away.wakeupsPerSecond, away.wakeupsPerSecond <= 0.1 ? "met" : "NOT met");
  else
    std::printf("  docked away: the panel did not dock after a click elsewhere\n");
  return 0;
}
