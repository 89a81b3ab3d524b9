// Reading one key of a 200-line config.ini must stay well under 50 µs, since handlers read
// settings on the event loop. Run: build/bench/bench/bench_settings_ini
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/IniFile.h"

namespace {

// 20 sections of 9 keys plus headers and blank lines: about 200 lines, Chinese included.
std::filesystem::path writeTwoHundredLineFile(const std::filesystem::path& dir) {
  std::string text;
  for (int s = 0; s < 20; ++s) {
    text += "[section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 9; ++k)
      text += "key" + std::to_string(k) + "=C:\\Program Files\\\xB3\xCC\xD0\xF2\\value" + std::to_string(s * 9 + k) +
              "\r\n";
    text += "\r\n";
  }
  const auto file = dir / "config.ini";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::filesystem::path makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lz-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

void ReadLastKeyOf200Lines(benchmark::State& state) {
  const auto dir = makeTempDir();
  lz::IniFile ini(writeTwoHundredLineFile(dir));
  for (auto _ : state) benchmark::DoNotOptimize(ini.readSetting("section19", "key8"));
  std::filesystem::remove_all(dir);
}
BENCHMARK(ReadLastKeyOf200Lines)->Unit(benchmark::kMicrosecond);

void WriteOneKeyOf200Lines(benchmark::State& state) {
  const auto dir = makeTempDir();
  lz::IniFile ini(writeTwoHundredLineFile(dir));
  int n = 0;
  for (auto _ : state) ini.writeSetting("section10", "key4", std::to_string(++n));
  std::filesystem::remove_all(dir);
}
BENCHMARK(WriteOneKeyOf200Lines)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
