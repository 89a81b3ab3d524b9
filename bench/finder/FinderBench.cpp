// Figures for the file-name search tool, measured once on one tree, each beside its goal:
// index build against `find TREE -printf ''` (and fd, plocate where installed), bytes per
// entry, load of the saved index, queries from the keystroke to the first screen of sorted
// results through the tool's own query runner (beside plocate answering the same question
// from its database), and resident memory per name after five rescans done as the tool does
// them. Operations that take seconds are timed once (after one warm-up walk); queries take
// the median of several runs. PCRE2 is set against std::regex on the same names.
//
// usage: bench_finder [TREE] [--reuse] [--tool EXE]   (default /tmp/lz_finder_tree; write it
//   with make_tree.py)
//   --reuse: skip the walks and measure load and queries on the index saved by the last run.
//   --tool EXE: also start that Everything.exe on the tree (needs DISPLAY and xdotool), press
//   F5 five times and read its resident memory.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "finder/IndexBuilder.h"
#include "finder/IndexWatcher.h"
#include "finder/Query.h"
#include "finder/QueryRunner.h"

// The process environment, handed unchanged to every child started by timeProgram.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// A private database: updatedb writes it in walkFigures and plocate reads it in
// loadAndQueryFigures, so a --reuse run still finds the one left by an earlier full run.
constexpr const char* kLocateDb = "/tmp/lz_finder_bench.locatedb";
using lz::finder::FileIndex;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Tries each PATH entry left to right and returns the first executable candidate, or an empty
// string; with PATH unset it searches "/usr/bin:/bin", giving "/usr/bin/find" and then
// "/bin/find".
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The bound includes dirs.size() so the entry after the last colon is tried; a trailing colon
  // yields an empty entry and the candidate "/name".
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
  // The pointers borrow from argv's strings, so argv must stay alive until posix_spawn returns.
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output goes to /dev/null; standard error still reaches the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The clock starts before the spawn, so process start-up is part of every peer's time.
  const auto start = Clock::now();
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A program that exits with a nonzero status still gets a time; only a signal ending it gives
  // -1.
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

// Medians in milliseconds over five submits; hits is the list size of the last complete result.
struct QueryTimes {
  double firstScreenMs = 0, completeMs = 0;
  std::size_t hits = 0;
};

// The tool's own query runner on its own thread, as a keystroke reaches it: times from the
// submit to the first screen and to the complete sorted list.
class QueryClock {
 public:
  // Takes the index out of the caller's pointer, leaving it null. The callback runs on the
  // runner's thread and, under the mutex, records the first result of a query and the complete
  // one, then wakes time().
  explicit QueryClock(std::unique_ptr<FileIndex>& index) {
    m_holder.index = std::move(index);
    m_runner = std::make_unique<lz::finder::QueryRunner>(m_holder, [this](lz::finder::QueryResult result) {
      std::lock_guard lock(m_mutex);
      const double ms = secondsSince(m_start) * 1000;
      // Reset to -1 before each submit, so only the first result of each query sets it; later
      // partial results leave it alone.
      if (m_firstMs < 0) m_firstMs = ms;
      if (result.complete) {
        m_completeMs = ms;
        m_hits = result.ids.size();
      }
      m_wake.notify_all();
    });
  }
  std::unique_ptr<FileIndex> release() {
    // The runner is destroyed before the index leaves the holder, so no query or callback can
    // still be using it.
    m_runner.reset();
    return std::move(m_holder.index);
  }

  QueryTimes time(const std::string& text, lz::finder::QueryOptions options) {
    std::vector<double> first, complete;
    QueryTimes times;
    for (int run = 0; run < 5; ++run) {
      lz::finder::QueryRequest request;
      request.text = text;
      request.options = options;
      // The lock is held while the times are reset, the start is taken and the query is submitted,
      // so a callback cannot record against the previous start; wait() releases it.
      std::unique_lock lock(m_mutex);
      m_firstMs = m_completeMs = -1;
      m_start = Clock::now();
      m_runner->submit(request);
      // The predicate also covers a complete result that arrived before the wait began.
      m_wake.wait(lock, [this] { return m_completeMs >= 0; });
      first.push_back(m_firstMs);
      complete.push_back(m_completeMs);
      times.hits = m_hits;
    }
    std::sort(first.begin(), first.end());
    std::sort(complete.begin(), complete.end());
    // Index 2 of five sorted values is the median; first-screen and complete times are sorted
    // apart, so they can come from different runs.
    times.firstScreenMs = first[2];
    times.completeMs = complete[2];
    return times;
  }

 private:
  lz::finder::IndexHolder m_holder;
  std::unique_ptr<lz::finder::QueryRunner> m_runner;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  Clock::time_point m_start;
  // -1 means not yet seen for the current query; both are guarded by m_mutex.
  double m_firstMs = -1, m_completeMs = -1;
  std::size_t m_hits = 0;
};

// User plus system CPU of the whole process, all threads included; for example 1 s 200000 µs user
// and 0 s 300000 µs system give 1.5.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void walkFigures(const std::string& tree, const std::string& indexFile) {
  // find once to warm the cache, then each walker once.
  const std::string find = findProgram("find");
  // This first run only warms the page cache; its time is dropped.
  timeProgram({find, tree, "-printf", ""});
  const double findSeconds = timeProgram({find, tree, "-printf", ""});
  // Printing size and modification time makes find stat every entry, the same work as the build
  // plus the stats pass.
  const double findStatSeconds = timeProgram({find, tree, "-printf", "%s %T@\n"});
  // Some distributions install fd as fdfind, so that name is tried first.
  const std::string fd = findProgram("fdfind").empty() ? findProgram("fd") : findProgram("fdfind");
  const double fdSeconds = fd.empty() ? -1 : timeProgram({fd, "-u", ".", tree});

  std::atomic<bool> stop{false};
  // Nothing sets the stop flag here, so the build runs to its end.
  lz::finder::IndexBuilder builder(lz::finder::folderScope(tree), stop);
  const double cpuBefore = cpuSeconds();
  const auto start = Clock::now();
  auto index = builder.build();
  const double buildSeconds = secondsSince(start);
  // Because the CPU count covers all threads, it can exceed buildSeconds when the builder works on
  // several threads.
  const double buildCpu = cpuSeconds() - cpuBefore;
  const auto statStart = Clock::now();
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint32_t> mtimes;
  // A partial read is only reported; whatever was read is still applied and timed.
  if (!builder.readStats(*index, sizes, mtimes)) std::fprintf(stderr, "some sizes and times could not be read\n");
  index->applyStats(sizes, mtimes);
  const double statSeconds = secondsSince(statStart);
  const std::size_t entries = index->size();
  const double bytesPerEntry = static_cast<double>(index->memoryBytes()) / static_cast<double>(entries);
  const auto saveStart = Clock::now();
  // The same "bench" string is passed to FileIndex::load below; a failed save ends this function
  // before any figure is printed.
  if (!index->save(indexFile, "bench")) {
    std::fprintf(stderr, "the index could not be saved to %s\n", indexFile.c_str());
    return;
  }
  const double saveSeconds = secondsSince(saveStart);
  const double fileBytes = static_cast<double>(std::filesystem::file_size(indexFile));

  // plocate/locate on a private database, where installed.
  const std::string updatedb = findProgram("updatedb");
  // Only presence is checked here; the comparison below calls plocate alone.
  const std::string plocate = findProgram("plocate").empty() ? findProgram("locate") : findProgram("plocate");
  double updatedbSeconds = -1;
  if (!updatedb.empty() && !plocate.empty())
    updatedbSeconds =
        timeProgram({updatedb, "-l", "0", "--prunepaths", "", "--prunefs", "", "-U", tree, "-o", kLocateDb});

  std::printf("%-44s %14s   %s\n", "figure", "measured", "goal / peer");
  std::printf("%-44s %14zu\n", "entries in the index", entries);
  // For example a 3.0 s build against a 2.4 s find gives a ratio of 1.25, inside the goal of 1.5.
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
    std::printf("%-44s %14s\n", "  plocate/updatedb", "plocate missing");
  std::printf("%-44s %12.1f B   (goal < 80)\n", "memory per entry", bytesPerEntry);
  // File bytes divided by entries, for example 48 MB over 1,000,000 entries gives 48.0 B.
  std::printf("%-44s %12.1f B   (save %.2f s)\n", "saved file per entry", fileBytes / entries, saveSeconds);
}

void loadAndQueryFigures(const std::string& indexFile) {
  std::unique_ptr<FileIndex> loaded;
  double loadCpu = 0;
  // Each run frees the previous index before loading, so only one copy is held; loadCpu keeps the
  // last run's figure, not a median, and loaded ends holding the last load.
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
    std::vector<std::string> plocateArgs;  // the same question to plocate (names: -b)
  };
  // The plocate forms ask the same questions: -b matches base names only, so the path query drops
  // it; ext:jpg becomes the substring ".jpg"; \d becomes [0-9].
  const Named queries[] = {
      {"query: plain word \"holiday\"", "holiday", {}, {"-i", "-b", "holiday"}},
      {"query: rare word \"-123456\"", "-123456", {}, {"-i", "-b", "--", "-123456"}},
      {"query: Chinese word \"报告\"", "报告", {}, {"-i", "-b", "报告"}},
      {"query: two words + ext \"photo 2024 ext:jpg\"",
       "photo 2024 ext:jpg",
       {},
       {"-i", "-b", "photo", "2024", ".jpg"}},
      {"query: wildcard \"summer*.mp3\"", "summer*.mp3", {}, {"-i", "-b", "summer*.mp3"}},
      {"query: regex \"^photo.*\\d{3}\\.jpg$\"",
       "^photo.*\\d{3}\\.jpg$",
       {false, false, true},
       {"-i", "-b", "--regex", "^photo.*[0-9]{3}\\.jpg$"}},
      {"query: path \"path:design_16/holiday\"", "path:design_16/holiday", {}, {"-i", "design_16/holiday"}},
  };
  const std::string plocate = findProgram("plocate");
  // The comparison runs only when a database exists, from this run's updatedb or an earlier one.
  const bool withPlocate = !plocate.empty() && std::filesystem::exists(kLocateDb);
  std::printf("%-44s %14s   %s\n", "first screen (200 rows) of a query", "measured",
              withPlocate ? "goal; plocate -l 200 on its database; all hits" : "goal (plocate missing)");
  // The runner now owns the index and loaded is null until release() below.
  QueryClock runner(loaded);
  for (const auto& q : queries) {
    const QueryTimes t = runner.time(q.text, q.options);
    std::string peer = "plocate missing";
    if (withPlocate) {
      // -l 200 stops plocate after 200 hits, the size of the first screen.
      std::vector<std::string> args = {plocate, "-d", kLocateDb, "-l", "200"};
      args.insert(args.end(), q.plocateArgs.begin(), q.plocateArgs.end());
      timeProgram(args);  // warm
      std::vector<double> times;
      for (int run = 0; run < 3; ++run) times.push_back(timeProgram(args) * 1000);
      std::sort(times.begin(), times.end());
      char text[64];
      // After one warm run three timed runs are sorted, and times[1] is their median.
      std::snprintf(text, sizeof text, "plocate %.1f ms", times[1]);
      peer = text;
    }
    std::printf("%-44s %11.1f ms   (goal <= 30; %s; all %zu hits sorted in %.1f ms)\n", q.label, t.firstScreenMs,
                peer.c_str(), t.hits, t.completeMs);
  }
  // The index comes back before the direct loops below use it.
  loaded = runner.release();

  // The regular expression engine: PCRE2 (with JIT, as the tool uses it) against std::regex,
  // one thread each, over the same names.
  const std::string pattern = "^photo.*\\d{3}\\.jpg$";
  std::size_t stdHits = 0;
  // std::regex is timed in a single pass; regex_search with icase is unanchored except where the
  // pattern itself anchors.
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
    // The count is reset each run, so it reflects one pass over all names.
    pcreHits = 0;
    for (std::uint32_t id = 0; id < loaded->size(); ++id) pcreHits += pcreQuery.matches(*loaded, id);
  });
  std::printf("%-44s %11.1f ms   (%zu hits)\n", "regex engine: PCRE2 JIT, one thread", pcreMs, pcreHits);
  std::printf("%-44s %11.1f ms   (%zu hits)\n", "regex engine: std::regex, one thread", stdMs, stdHits);

  // First use of another sort column builds its order once.
  const double pathOrderMs = medianMs(1, [&] { loaded->order(lz::finder::SortColumn::Path); });
  std::printf("%-44s %11.1f ms\n", "first sort by path (order made once)", pathOrderMs);
}

// Resident and peak memory of this process (kB), from /proc/self/status or another's.
std::pair<long, long> residentKb(const std::string& status = "/proc/self/status") {
  std::ifstream in(status);
  std::string line;
  long rss = -1, peak = -1;
  while (std::getline(in, line)) {
    // A line such as "VmRSS:   12345 kB" gives 12345: atol skips the spaces and stops at " kB". A
    // missing line or unreadable file leaves -1.
    if (line.starts_with("VmRSS:")) rss = std::atol(line.c_str() + 6);
    if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
  }
  return {rss, peak};
}

// Five rescans as the tool does them: each walks on a thread of its own with the watches
// going in, reads sizes and times, saves, and then replaces the index that served meanwhile.
void rescanFigures(const std::string& tree, const std::string& indexFile) {
  // Taken before the index is loaded, so the difference at the end covers the index and its
  // watches.
  const long before = residentKb().first;
  std::unique_ptr<FileIndex> live = FileIndex::load(indexFile, "bench");
  std::unique_ptr<lz::finder::IndexWatcher> liveWatcher;
  std::size_t names = live ? live->size() : 0;
  for (int rescan = 0; rescan < 5; ++rescan) {
    std::atomic<bool> stop{false};
    auto builder = std::make_shared<lz::finder::IndexBuilder>(lz::finder::folderScope(tree), stop);
    std::unique_ptr<FileIndex> fresh;
    std::unique_ptr<lz::finder::IndexWatcher> watcher;
    std::vector<std::uint64_t> sizes;
    std::vector<std::uint32_t> mtimes;
    // The thread writes fresh, watcher, sizes and mtimes by reference; join() comes before any of
    // them is read.
    std::thread walk([&] {
      watcher = std::make_unique<lz::finder::IndexWatcher>();
      builder->watchWhileWalking(*watcher, tree);
      fresh = builder->build();
      // The save result is ignored; only a null index from build() ends the loop.
      if (fresh && builder->readStats(*fresh, sizes, mtimes)) (void)fresh->save(indexFile, "bench", &sizes, &mtimes);
    });
    walk.join();
    if (!fresh) return;
    // The previous index and watcher are destroyed only now, after the new ones exist, so the peak
    // holds both.
    live = std::move(fresh);
    liveWatcher = std::move(watcher);
    live->applyStats(sizes, mtimes);
    // Assigning an empty vector releases the buffers, which clear() would keep, before the free
    // memory is handed back.
    sizes = {};
    mtimes = {};
    const auto trimStart = Clock::now();
    lz::finder::releaseFreeMemory();
    if (rescan == 4)
      std::printf("%-44s %11.1f ms\n", "  handing freed pages back (malloc_trim)", secondsSince(trimStart) * 1000);
    names = live->size();
  }
  const auto [rss, peak] = residentKb();
  std::printf("%-44s %12.1f B   (goal <= 100; %ld kB resident, %ld kB before the index; peak %ld kB)\n",
              "resident memory per name after 5 rescans", rss * 1024.0 / static_cast<double>(names), rss, before, peak);
  std::printf("%-44s %12.1f B\n", "  of which the index and its watches",
              (rss - before) * 1024.0 / static_cast<double>(names));
}

// The real tool on the tree: started, then F5 five times, each rescan seen by the index file
// being written again; then its resident memory.
void toolFigures(const std::string& exe, const std::string& tree) {
  if (!std::getenv("DISPLAY") || findProgram("xdotool").empty()) {
    std::printf("%-44s %14s\n", "tool after 5 rescans", "needs DISPLAY and xdotool");
    return;
  }
  const std::string dir = "/tmp/lz_finder_bench_tool";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir + "/runtime");
  // XDG_RUNTIME_DIR is expected to be owner-only (0700).
  std::filesystem::permissions(dir + "/runtime", std::filesystem::perms::owner_all);
  const std::string index = dir + "/tool.idx";
  // Returns the index file's last write time, or a default time while the file does not exist.
  const auto written = [&] {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(index, error);
    return error ? std::filesystem::file_time_type() : time;
  };
  std::vector<std::string> argv = {exe, "--root", tree, "--index", index};
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  // The tool sees only these four variables, with HOME and the runtime folder inside the scratch
  // folder; DISPLAY was checked above.
  std::vector<std::string> env = {std::string("DISPLAY=") + std::getenv("DISPLAY"),
                                  "XDG_RUNTIME_DIR=" + dir + "/runtime", "HOME=" + dir, "QT_QPA_PLATFORM=xcb"};
  std::vector<char*> envp;
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // A failed start returns without printing any line.
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, args.data(), envp.data()) != 0) return;
  // Polls every 100 ms for up to five minutes until the write time differs from after, then waits
  // 2 s; returns whether a write was seen.
  const auto waitWrite = [&](std::filesystem::file_time_type after) {
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (Clock::now() < deadline && written() == after) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the hand-over after the save
    return written() != after;
  };
  // The default time matches a missing file, so this waits for the save after the first walk.
  bool ok = waitWrite({});
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  const long first = residentKb(status).first;
  for (int rescan = 0; ok && rescan < 5; ++rescan) {
    const auto last = written();
    // --sync waits until a window whose name ends in "Everything" exists and has focus, so F5
    // reaches the tool.
    timeProgram({findProgram("xdotool"), "search", "--sync", "--name", "Everything$", "windowfocus", "--sync"});
    timeProgram({findProgram("xdotool"), "key", "F5"});
    // The loop stops at the first rescan with no new write inside five minutes.
    ok = waitWrite(last);
  }
  // Memory is read before the tool is terminated.
  const auto [rss, peak] = residentKb(status);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // The index is reopened only to count its names; a file that will not load leaves the count at
  // 0.
  const auto loaded = FileIndex::load(index, "folder:" + tree);
  const double names = loaded ? static_cast<double>(loaded->size()) : 0;
  if (!ok || names == 0) {
    std::printf("%-44s %14s\n", "tool after 5 rescans", "did not finish");
    return;
  }
  std::printf("%-44s %12.1f B   (goal <= 100; %ld kB resident, %ld kB after the first walk; peak %ld kB)\n",
              "the tool's memory per name after 5 rescans", rss * 1024.0 / names, rss, first, peak);
}

}  // namespace

int main(int argc, char** argv) {
  lz::finder::returnLargeBlocksWhenFreed();  // as the tool does
  const std::string tree = argc > 1 ? argv[1] : "/tmp/lz_finder_tree";
  bool reuse = false;
  // --reuse counts anywhere on the command line.
  for (int i = 1; i < argc; ++i) reuse |= std::string(argv[i]) == "--reuse";
  const std::string indexFile = "/tmp/lz_finder_bench.idx";
  // With --reuse the tree need not exist: load and queries use only the saved index file.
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
  // Order matters: walkFigures writes the index file, loadAndQueryFigures reads it, and
  // rescanFigures loads it and then overwrites it.
  if (!reuse) walkFigures(tree, indexFile);
  loadAndQueryFigures(indexFile);
  if (!reuse) rescanFigures(tree, indexFile);
  // Each --tool followed by a value runs the tool figures once; i + 1 < argc ensures the value
  // exists.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--tool") toolFigures(argv[i + 1], tree);
  return 0;
}
