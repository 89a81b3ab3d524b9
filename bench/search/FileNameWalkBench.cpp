// Our file-name walk against GNU find and fd on the same generated tree, side by side, warm
// cache (every program walks the tree once before anything is timed):
//   find ROOT -name '*TEXT*' -type f
//   fdfind -u -s -F -t f TEXT ROOT      (all files, case-sensitive, fixed text, all cores)
// Prints the three times and the ratios beside their goals.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "search/FileNameWalker.h"

extern char** environ;

namespace {

constexpr int kTopDirectories = 100;
constexpr int kDirectoriesPerTop = 199;  // 100 + 100 × 199 = 20,000 directories
constexpr int kFilesPerDirectory = 10;   // 200,000 files
constexpr const char* kText = "report";  // every 100th file

// Written with append, not "t" + to_string(n), which GCC 12 warns about wrongly (-Wrestrict).
std::string numbered(const char* prefix, int n) {
  return std::string(prefix).append(std::to_string(n));
}

std::string treeRoot() {
  return (std::filesystem::temp_directory_path() / "lz-search-bench-tree").string();
}

void writeFiles(const std::filesystem::path& directory, int& serial) {
  for (int i = 0; i < kFilesPerDirectory; ++i, ++serial) {
    char name[32];
    std::snprintf(name, sizeof name, serial % 100 == 0 ? "report-%06d.txt" : "file-%06d.dat", serial);
    std::ofstream(directory / name).put('x');
  }
}

// Built once and kept between runs; a marker says it is complete.
void ensureTree() {
  namespace fs = std::filesystem;
  const fs::path root = treeRoot();
  if (fs::exists(root / ".complete")) return;
  std::cerr << "Generating " << root << " ...\n";
  fs::remove_all(root);
  int serial = 0;
  for (int top = 0; top < kTopDirectories; ++top) {
    const fs::path topDir = root / numbered("t", top);
    fs::create_directories(topDir);
    writeFiles(topDir, serial);
    for (int sub = 0; sub < kDirectoriesPerTop; ++sub) {
      const fs::path dir = topDir / numbered("d", sub);
      fs::create_directory(dir);
      writeFiles(dir, serial);
    }
  }
  std::ofstream(root / ".complete").put('x');
}

// Runs a program with an argument vector and counts the lines it prints.
long runCountingLines(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  long lines = 0;
  char buffer[65536];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
  close(pipeFds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? lines : -1;
}

long runFind() {
  return runCountingLines({"find", treeRoot(), "-name", std::string("*") + kText + "*", "-type", "f"});
}

long runFd() {
  return runCountingLines({"fdfind", "-u", "-s", "-F", "-t", "f", kText, treeRoot()});
}

long runWalker(int helperThreads = -1) {
  std::atomic<bool> stop{false};
  long found = 0;
  lz::FileNameWalker walker(kText, stop, [&](const std::string& path) { found += !path.empty(); });
  if (helperThreads >= 0) walker.setHelperThreads(static_cast<unsigned>(helperThreads));
  walker.walk(treeRoot());
  return found;
}

void BM_GnuFind(benchmark::State& state) {
  long found = 0;
  for (auto _ : state) found = runFind();
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_GnuFind)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Fd(benchmark::State& state) {
  long found = 0;
  for (auto _ : state) found = runFd();
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_Fd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FileNameWalker(benchmark::State& state) {
  long found = 0;
  for (auto _ : state) found = runWalker();
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FileNameWalker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same walk on one thread: shows what the second core brings.
void BM_FileNameWalkerOneThread(benchmark::State& state) {
  long found = 0;
  for (auto _ : state) found = runWalker(0);
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FileNameWalkerOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's mean wall time so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration) milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
  ensureTree();
  // Warm the cache for all three, and check they agree on what they find.
  const long expected = runWalker();
  const long byFind = runFind();
  const long byFd = runFd();
  std::printf("matches: walker %ld, find %ld, fdfind %ld\n", expected, byFind, byFd);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double find = reporter.milliseconds["BM_GnuFind"];
  const double fd = reporter.milliseconds["BM_Fd"];
  const double walker = reporter.milliseconds["BM_FileNameWalker"];
  std::printf("\nwalker: %.1f ms   find: %.1f ms   fdfind: %.1f ms\n", walker, find, fd);
  if (find > 0 && walker > 0) std::printf("walker / find:   %.2f   (goal <= 0.50 x fd, see below)\n", walker / find);
  if (fd > 0 && walker > 0) std::printf("walker / fdfind: %.2f   (goal <= 0.50)\n", walker / fd);
  benchmark::Shutdown();
  return 0;
}
