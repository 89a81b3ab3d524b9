// Cost of what the strip's timer does once a second: memory, both network directions and
// the CPU load, read from the real kernel files. The target is well under 1 ms.
#include <benchmark/benchmark.h>

#include "monitor/MonitorSampling.h"
#include "monitor/MonitorStrip.h"
#include "platform/linux/LinuxSystemInfo.h"

namespace lz {
namespace {

void BM_FullSample(benchmark::State& bench) {
  LinuxSystemInfo system;
  MonitorState state;
  for (auto _ : bench) {
    MemoryStatus memory = sampleMemory(system);
    NetSpeedTexts speeds = sampleNetCounters(state, system);
    int cpu = sampleCpuLoad(state, system);
    benchmark::DoNotOptimize(memory);
    benchmark::DoNotOptimize(speeds);
    benchmark::DoNotOptimize(cpu);
  }
}
BENCHMARK(BM_FullSample)->Unit(benchmark::kMicrosecond);

// The sampling tick including the texts it builds.
void BM_SamplingTick(benchmark::State& bench) {
  LinuxSystemInfo system;
  MonitorState state;
  MonitorStrip strip(state, system, [] { return std::uint64_t{0}; });
  for (auto _ : bench) {
    strip.tick();
    benchmark::DoNotOptimize(strip.netSpeedText());
  }
}
BENCHMARK(BM_SamplingTick)->Unit(benchmark::kMicrosecond);

// What each 1-2 ms animation tick costs: the CPU figure alone.
void BM_CpuSample(benchmark::State& bench) {
  LinuxSystemInfo system;
  MonitorState state;
  for (auto _ : bench) benchmark::DoNotOptimize(sampleCpuLoad(state, system));
}
BENCHMARK(BM_CpuSample)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lz

BENCHMARK_MAIN();
