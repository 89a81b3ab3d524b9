// Start-up cost of the panel beside a bare Qt Widgets window, in one run on one display:
// the time from exec to the X MapNotify of the program's own top-level window (warm starts,
// alternating, median), and the memory of each once its window is shown and settled.
//
// Usage: lz_startup_bench [rounds] [panel executable]   (needs DISPLAY; bench/startup.sh
// starts an Xvfb). The panel defaults to the one this build made.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Launch.h"

using namespace lzbench;

namespace {

struct Subject {
  const char* label;
  fs::path executable;
  std::unique_ptr<RunFolder> folder;
  std::vector<double> startMs;
  Memory memory;
};

// One start: exec to MapNotify. Returns the pid (still running) or -1.
pid_t startOnce(Subject& subject, RootWatch& watch, double* ms, std::string* title) {
  watch.drain();
  const auto env = subject.folder->environment();
  const auto before = Clock::now();
  const pid_t pid = spawnProgram({subject.folder->program().string()}, env, subject.folder->runDir());
  if (pid <= 0) return -1;
  const auto mapped = watch.waitMapped(pid, 30000);
  if (!mapped) {
    std::fprintf(stderr, "%s: no window mapped within 30 s\n", subject.label);
    endProgram(pid);
    return -1;
  }
  *ms = msBetween(before, mapped->at);
  if (title) *title = watch.windowName(mapped->window);
  return pid;
}

void stop(Subject& subject, pid_t pid) {
  endProgram(pid);
  subject.folder->endProgramsRunningHere();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  RootWatch watch;
  if (!watch.connected()) {
    std::fprintf(stderr, "no X display (set DISPLAY, or run bench/startup.sh)\n");
    return 1;
  }
  const fs::path panelProgram = argc > 2 ? fs::path(argv[2]) : fs::path(LZ_PANEL_PROGRAM);
  Subject subjects[] = {{"panel", panelProgram, nullptr, {}, {}}, {"bare Qt window", LZ_BARE_PROGRAM, nullptr, {}, {}}};
  for (auto& subject : subjects) subject.folder = std::make_unique<RunFolder>(subject.executable);

  // The first start of each lays out its run folder and fills the caches; it is not counted.
  for (auto& subject : subjects) {
    double ms = 0;
    std::string title;
    const pid_t pid = startOnce(subject, watch, &ms, &title);
    if (pid <= 0) return 1;
    std::printf("%-15s first start %.1f ms, window \"%s\"\n", subject.label, ms, title.c_str());
    waitQuiet(pid, 1000, 20000);
    stop(subject, pid);
  }
  for (int round = 0; round < rounds; ++round) {
    for (auto& subject : subjects) {
      double ms = 0;
      const pid_t pid = startOnce(subject, watch, &ms, nullptr);
      if (pid <= 0) return 1;
      subject.startMs.push_back(ms);
      // Let it finish what it does after showing, so the next start runs on a quiet machine.
      waitQuiet(pid, 300, 10000);
      stop(subject, pid);
    }
  }
  for (auto& subject : subjects) {
    double ms = 0;
    const pid_t pid = startOnce(subject, watch, &ms, nullptr);
    if (pid <= 0) return 1;
    waitQuiet(pid, 2000, 30000);
    subject.memory = readMemory(pid);
    stop(subject, pid);
  }

  const Subject& panel = subjects[0];
  const Subject& bare = subjects[1];
  const double panelMs = median(panel.startMs);
  const double bareMs = median(bare.startMs);
  std::printf("\nexec to MapNotify, warm, median of %d:\n", rounds);
  for (const auto& subject : subjects) {
    std::printf("  %-15s %7.1f ms  (", subject.label, median(subject.startMs));
    for (double v : subject.startMs) std::printf(" %.0f", v);
    std::printf(" )\n");
  }
  std::printf("  ratio            %6.2f x   goal <= 1.30 x  %s\n", panelMs / bareMs,
              panelMs / bareMs <= 1.3 ? "met" : "NOT met");
  std::printf("\nidle memory after the window is shown and settled:\n");
  for (const auto& subject : subjects)
    std::printf("  %-15s RSS %6.1f MB  PSS %6.1f MB  shared libraries %d\n", subject.label, subject.memory.rssMb,
                subject.memory.pssMb, subject.memory.sharedLibraries);
  const double rssRatio = panel.memory.rssMb / bare.memory.rssMb;
  const double pssRatio = panel.memory.pssMb / bare.memory.pssMb;
  std::printf("  ratio            RSS %.2f x, PSS %.2f x   goal <= 1.30 x  %s\n", rssRatio, pssRatio,
              rssRatio <= 1.3 ? "met" : "NOT met");
  if (std::getenv("LZ_BENCH_LIBRARIES")) {
    std::printf("\nlibraries of the panel:\n");
    for (const auto& library : panel.memory.libraries) std::printf("  %s\n", library.c_str());
  }
  return 0;
}
