// Download throughput and memory against a loopback server, and the cost of cutting a
// feed-sized page. Run by hand:
//   build/bench/bench/bench_net --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <fstream>

#include "../../tests/net/LocalServer.h"
#include "net/Downloader.h"
#include "net/TextOperations.h"

namespace {

// Peak resident memory of this process so far, in kilobytes.
long peakRssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}

void BM_DownloadToFile(benchmark::State& state) {
  lz::test::TempDir served;
  const auto size = static_cast<std::size_t>(state.range(0)) << 20;
  {
    // Written piecewise, so the file never sits in this process's memory.
    std::ofstream big(served / "big.bin", std::ios::binary);
    const std::string megabyte(1 << 20, 'b');
    for (std::size_t written = 0; written < size; written += megabyte.size()) big << megabyte;
  }
  lz::test::LocalServer server(served.path());
  if (!server.ready()) {
    state.SkipWithError("python3 could not start the server");
    return;
  }
  lz::Downloader downloader;
  const long peakBefore = peakRssKb();
  for (auto _ : state) {
    const int code = downloader.downloadToFile(server.http("/files/big.bin"), served / "copy.bin",
                                               [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) {});
    if (code != lz::kDownloadDone) state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  // Stays near zero whatever the file size: the body never sits in memory.
  state.counters["peak_rss_growth_kb"] = static_cast<double>(peakRssKb() - peakBefore);
}
BENCHMARK(BM_DownloadToFile)->Arg(16)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CutBetweenFeedPage(benchmark::State& state) {
  std::string page;
  while (page.size() < static_cast<std::size_t>(state.range(0)) << 10)
    page += "<p>岚舟文件工具箱 version feed text</p>";
  page += "验【program=abc】验";
  for (auto _ : state) benchmark::DoNotOptimize(lz::cutBetween(page, "验【", "】验", true));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CutBetweenFeedPage)->Arg(64)->Arg(512)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
