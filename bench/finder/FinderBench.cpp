// Figures for the file-name search tool, measured once on one tree, each beside its goal:
// index build against `find TREE -printf ''` (and fd, plocate where installed), bytes per
// entry, load of the saved index, and queries from the keystroke to the first screen of
// sorted results. Operations that take seconds are timed once (after one warm-up walk);
// queries take the median of several runs. PCRE2 is set against std::regex on the same names.
//
// usage: bench_finder [TREE] [--reuse]   (default /tmp/lz_finder_tree; write it with make_tree.py)
//   --reuse: skip the walks and measure load and queries on the index saved by the last run.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "finder/IndexBuilder.h"
#include "finder/Query.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using lz::finder::FileIndex;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// Seconds a program takes with its output thrown away; negative when it cannot run.
double timeProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? secondsSince(start) : -1;
}

template <typename F>
double medianMs(int runs, F body) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body();
    times.push_back(secondsSince(start) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double cpuSeconds();

struct QueryTimes {
  double firstScreenMs = 0, completeMs = 0, cpuMs = 0;
  std::size_t hits = 0;
};

QueryTimes timeQuery(const FileIndex& index, const std::string& text, lz::finder::QueryOptions options) {
  QueryTimes times;
  std::vector<double> first, complete, cpu;
  for (int run = 0; run < 5; ++run) {
    const double cpuStart = cpuSeconds();
    const auto start = Clock::now();
    const auto query = lz::finder::Query::parse(text, options);
    std::vector<std::uint8_t> matched;
    if (!query.evaluate(index, matched, [] { return false; })) std::fprintf(stderr, "query stopped early\n");
    std::vector<std::uint32_t> ids;
    double firstMs = -1;
    const bool sorted = lz::finder::collectSorted(
        index, &matched, lz::finder::SortColumn::Name, false, ids, [] { return false; }, 200,
        [&](const std::vector<std::uint32_t>&) { firstMs = secondsSince(start) * 1000; });
    if (!sorted) std::fprintf(stderr, "sorting stopped early\n");
    const double all = secondsSince(start) * 1000;
    first.push_back(firstMs < 0 ? all : firstMs);
    complete.push_back(all);
    cpu.push_back((cpuSeconds() - cpuStart) * 1000);
    times.hits = ids.size();
  }
  std::sort(first.begin(), first.end());
  std::sort(complete.begin(), complete.end());
  times.firstScreenMs = first[2];
  times.completeMs = complete[2];
  std::sort(cpu.begin(), cpu.end());
  times.cpuMs = cpu[2];
  return times;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void walkFigures(const std::string& tree, const std::string& indexFile) {
  // find once to warm the cache, then each walker once.
  const std::string find = findProgram("find");
  timeProgram({find, tree, "-printf", ""});
  const double findSeconds = timeProgram({find, tree, "-printf", ""});
  const double findStatSeconds = timeProgram({find, tree, "-printf", "%s %T@\n"});
  const std::string fd = findProgram("fdfind").empty() ? findProgram("fd") : findProgram("fdfind");
  const double fdSeconds = fd.empty() ? -1 : timeProgram({fd, "-u", ".", tree});

  std::atomic<bool> stop{false};
  lz::finder::IndexBuilder builder(lz::finder::folderScope(tree), stop);
  const double cpuBefore = cpuSeconds();
  const auto start = Clock::now();
  auto index = builder.build();
  const double buildSeconds = secondsSince(start);
  const double buildCpu = cpuSeconds() - cpuBefore;
  const auto statStart = Clock::now();
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint32_t> mtimes;
  if (!builder.readStats(*index, sizes, mtimes)) std::fprintf(stderr, "some sizes and times could not be read\n");
  index->applyStats(sizes, mtimes);
  const double statSeconds = secondsSince(statStart);
  const std::size_t entries = index->size();
  const double bytesPerEntry = static_cast<double>(index->memoryBytes()) / static_cast<double>(entries);
  const auto saveStart = Clock::now();
  if (!index->save(indexFile, "bench")) {
    std::fprintf(stderr, "the index could not be saved to %s\n", indexFile.c_str());
    return;
  }
  const double saveSeconds = secondsSince(saveStart);
  const double fileBytes = static_cast<double>(std::filesystem::file_size(indexFile));

  // plocate/locate on a private database, where installed.
  const std::string updatedb = findProgram("updatedb");
  const std::string plocate = findProgram("plocate").empty() ? findProgram("locate") : findProgram("plocate");
  double updatedbSeconds = -1;
  if (!updatedb.empty() && !plocate.empty())
    updatedbSeconds = timeProgram({updatedb, "-l", "0", "-U", tree, "-o", "/tmp/lz_finder_bench.locatedb"});

  std::printf("%-44s %14s   %s\n", "figure", "measured", "goal / peer");
  std::printf("%-44s %14zu\n", "entries in the index", entries);
  std::printf("%-44s %12.2f s   (find %.2f s, ratio %.2f; goal <= 1.5; cpu %.2f s)\n",
              "index build, names (searchable from here)", buildSeconds, findSeconds, buildSeconds / findSeconds,
              buildCpu);
  std::printf("%-44s %12.2f s   (names + sizes %.2f s)\n", "  second pass: sizes and times", statSeconds,
              buildSeconds + statSeconds);
  std::printf("%-44s %12.2f s   (ratio %.2f for both passes: the same work)\n",
              "  find -printf '%s %T@' (stats every entry)", findStatSeconds,
              (buildSeconds + statSeconds) / findStatSeconds);
  if (fdSeconds >= 0)
    std::printf("%-44s %12.2f s   (ratio to fd %.2f)\n", "  fd -u over the same tree", fdSeconds,
                buildSeconds / fdSeconds);
  if (updatedbSeconds >= 0)
    std::printf("%-44s %12.2f s   (ratio to updatedb %.2f)\n", "  updatedb over the same tree", updatedbSeconds,
                buildSeconds / updatedbSeconds);
  else
    std::printf("%-44s %14s\n", "  plocate/updatedb", "not installed");
  std::printf("%-44s %12.1f B   (goal < 80)\n", "memory per entry", bytesPerEntry);
  std::printf("%-44s %12.1f B   (save %.2f s)\n", "saved file per entry", fileBytes / entries, saveSeconds);
}

void loadAndQueryFigures(const std::string& indexFile) {
  std::unique_ptr<FileIndex> loaded;
  double loadCpu = 0;
  const double loadMs = medianMs(3, [&] {
    loaded.reset();
    const double before = cpuSeconds();
    loaded = FileIndex::load(indexFile, "bench");
    loadCpu = (cpuSeconds() - before) * 1000;
  });
  if (!loaded) {
    std::fprintf(stderr, "no saved index at %s\n", indexFile.c_str());
    return;
  }
  std::printf("%-44s %11.0f ms   (goal < 500; cpu %.0f ms)\n", "load of the saved index", loadMs, loadCpu);

  struct Named {
    const char* label;
    const char* text;
    lz::finder::QueryOptions options;
    double goalMs;
  };
  const Named queries[] = {
      {"query: plain word \"holiday\"", "holiday", {}, 30},
      {"query: rare word \"-123456\"", "-123456", {}, 30},
      {"query: Chinese word \"报告\"", "报告", {}, 30},
      {"query: two words + ext \"photo 2024 ext:jpg\"", "photo 2024 ext:jpg", {}, 30},
      {"query: wildcard \"summer*.mp3\"", "summer*.mp3", {}, 30},
      {"query: regex \"^photo.*\\d{3}\\.jpg$\"", "^photo.*\\d{3}\\.jpg$", {false, false, true}, 100},
      {"query: path \"path:design_16/holiday\"", "path:design_16/holiday", {}, 100},
  };
  for (const auto& q : queries) {
    const QueryTimes t = timeQuery(*loaded, q.text, q.options);
    std::printf("%-44s %11.1f ms   (goal < %.0f; all %zu hits sorted in %.1f ms; cpu %.1f ms on all threads)\n",
                q.label, t.firstScreenMs, q.goalMs, t.hits, t.completeMs, t.cpuMs);
  }

  // The regular expression engine: PCRE2 (with JIT, as the tool uses it) against std::regex,
  // one thread each, over the same names.
  const std::string pattern = "^photo.*\\d{3}\\.jpg$";
  std::size_t stdHits = 0;
  const double stdMs = medianMs(1, [&] {
    const std::regex re(pattern, std::regex::icase | std::regex::optimize);
    for (std::uint32_t id = 0; id < loaded->size(); ++id) {
      const auto name = loaded->name(id);
      stdHits += std::regex_search(name.begin(), name.end(), re);
    }
  });
  const auto pcreQuery = lz::finder::Query::parse(pattern, {false, false, true});
  std::size_t pcreHits = 0;
  const double pcreMs = medianMs(3, [&] {
    pcreHits = 0;
    for (std::uint32_t id = 0; id < loaded->size(); ++id) pcreHits += pcreQuery.matches(*loaded, id);
  });
  std::printf("%-44s %11.1f ms   (%zu hits)\n", "regex engine: PCRE2 JIT, one thread", pcreMs, pcreHits);
  std::printf("%-44s %11.1f ms   (%zu hits)\n", "regex engine: std::regex, one thread", stdMs, stdHits);

  // First use of another sort column builds its order once.
  const double pathOrderMs = medianMs(1, [&] { loaded->order(lz::finder::SortColumn::Path); });
  std::printf("%-44s %11.1f ms\n", "first sort by path (order made once)", pathOrderMs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tree = argc > 1 ? argv[1] : "/tmp/lz_finder_tree";
  const bool reuse = argc > 2 && std::string(argv[2]) == "--reuse";
  const std::string indexFile = "/tmp/lz_finder_bench.idx";
  if (!reuse && !std::filesystem::is_directory(tree)) {
    std::fprintf(stderr, "no tree at %s; write one with bench/finder/make_tree.py %s\n", tree.c_str(), tree.c_str());
    return 1;
  }
  std::string loadAverage;
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, file)) loadAverage = line;
    std::fclose(file);
  }
  std::printf("tree: %s   load average: %s   cores: %u\n", tree.c_str(), loadAverage.c_str(),
              std::thread::hardware_concurrency());
  if (!reuse) walkFigures(tree, indexFile);
  loadAndQueryFigures(indexFile);
  return 0;
}
