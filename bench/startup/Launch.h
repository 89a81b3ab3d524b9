#pragma once
// Shared pieces of the start-up and idle benchmarks: a fresh run folder for the panel, program
// starts as argument vectors, X events of the root window, and figures read from /proc.

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lzbench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A temporary folder with run/ (holding a hard link or copy of `program`), home/ and runtime/;
// removed with everything that still runs from it when the object goes.
class RunFolder {
 public:
  explicit RunFolder(const fs::path& program);
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const fs::path& root() const { return m_root; }
  fs::path runDir() const { return m_root / "run"; }
  const fs::path& program() const { return m_program; }
  // Our environment with HOME, the XDG folders and the platform pointing into the folder.
  std::vector<std::string> environment() const;
  // Ends the processes whose executable lies in this folder (the tools the panel started).
  void endProgramsRunningHere() const;

 private:
  fs::path m_root;
  fs::path m_program;
};

// Starts `argv` in `workDir` with `env`, its output thrown away; -1 on failure.
pid_t spawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& workDir);
// SIGTERM, then SIGKILL after five seconds; reaps the child.
void endProgram(pid_t pid);

struct Mapped {
  xcb_window_t window = 0;
  Clock::time_point at;
};

// One X connection that hears every top-level window of the display being created, mapped and
// moved (SubstructureNotify on the root window).
class RootWatch {
 public:
  RootWatch();
  ~RootWatch();
  RootWatch(const RootWatch&) = delete;
  RootWatch& operator=(const RootWatch&) = delete;

  bool connected() const { return m_connection != nullptr; }
  // Forgets the events that arrived so far.
  void drain();
  // The first mapping of a top-level window (not override-redirect) whose _NET_WM_PID is
  // `pid`, stamped when its MapNotify was read.
  std::optional<Mapped> waitMapped(pid_t pid, int timeoutMs);
  // Waits until `window` has been moved so that its top-left corner lies off the screen.
  bool waitMovedOffScreen(xcb_window_t window, int timeoutMs);
  std::string windowName(xcb_window_t window);

 private:
  std::optional<pid_t> windowPid(xcb_window_t window);
  xcb_generic_event_t* nextEvent(Clock::time_point deadline);

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  xcb_atom_t m_pidAtom = 0;
  xcb_atom_t m_nameAtom = 0;
  xcb_atom_t m_utf8Atom = 0;
};

struct Memory {
  double rssMb = 0;
  double pssMb = 0;
  int sharedLibraries = 0;
  std::vector<std::string> libraries;
};
Memory readMemory(pid_t pid);

// CPU ticks (user + system) of the process and the context switches of all its threads.
struct Activity {
  long long ticks = 0;
  long long switches = 0;
  int threads = 0;
};
Activity readActivity(pid_t pid);

// Context switches and time on a CPU, summed over threads as they come and go: each thread's
// growth counts, including threads that ended between two samples after being seen once.
class ThreadTally {
 public:
  void sample(pid_t pid);
  long long switches() const;
  long long runNanoseconds() const;
  int threadsSeen() const { return static_cast<int>(m_threads.size()); }

 private:
  struct Counts {
    long long firstSwitches = 0, lastSwitches = 0, firstRunNs = 0, lastRunNs = 0;
  };
  std::map<std::string, Counts> m_threads;
  bool m_started = false;
};

// Waits until the process used no CPU for `quietMs` in a row (at most `timeoutMs`).
void waitQuiet(pid_t pid, int quietMs, int timeoutMs);

double median(std::vector<double> values);
double msBetween(Clock::time_point from, Clock::time_point to);

}  // namespace lzbench
