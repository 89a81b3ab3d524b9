// The start-up deployment, as the program runs it: tables opened (created when missing), the
// updater written, the carried archives unpacked, the tool settings and built-in rows.
// Archives this build does not carry are stood in for by archives of the shipped sizes, so a
// first start always unpacks five tools. Goals: first start < 3 s, later start < 50 ms.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <map>

#include "net/LocalServer.h"
#include "platform/RecordTable.h"
#include "tools/ToolArchives.h"
#include "tools/ToolCleanup.h"
#include "tools/ToolDeployment.h"
#include "updater/UpdaterDeployment.h"

namespace {
namespace fs = std::filesystem;
using namespace lz;

// Incompressible bytes, so an archive is as large as its contents.
std::string noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

std::vector<std::uint8_t> standInArchive(const fs::path& dir, const std::string& executable, std::size_t size) {
  const fs::path file = dir / "standin.zip";
  zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  // One file for the executable, the rest as a handful of libraries, as the real tools have.
  const int parts = 8;
  for (int i = 0; i < parts; ++i) {
    const std::string name = i == 0 ? executable : "lib/part" + std::to_string(i) + ".so";
    const std::string bytes = noise(size / parts, static_cast<std::uint32_t>(i + 1));
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
    zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  const std::string bytes = test::readFile(file);
  fs::remove(file);
  return {bytes.begin(), bytes.end()};
}

struct Archives {
  std::map<std::string, std::vector<std::uint8_t>> standIns;
  ArchiveSource carried = carriedToolArchives();
  ArchiveSource source() {
    return [this](std::string_view name) -> std::optional<std::span<const std::uint8_t>> {
      if (auto bytes = carried(name)) return bytes;
      return std::span<const std::uint8_t>(standIns.at(std::string(name)));
    };
  }
};

Archives& archives() {
  static Archives* shared = [] {
    auto* a = new Archives;
    test::TempDir dir;
    const std::pair<const char*, std::size_t> sizes[] = {{"doziz.zip", 10'608'461},
                                                         {"resizer.zip", 491'834},
                                                         {"Tabvelo.zip", 471'409},
                                                         {"dedud.zip", 2'303'314},
                                                         {"Everything.zip", 1'772'536}};
    for (const auto& [name, size] : sizes) {
      if (a->carried(name)) continue;
      const std::string archive = name;
      const std::string exe = archive.substr(0, archive.size() - 4) + ".exe";
      a->standIns[archive] = standInArchive(dir.path(), exe, size);
    }
    return a;
  }();
  return *shared;
}

void deployOnce(const fs::path& run) {
  fs::create_directories(run / "file");
  auto memos = RecordTable::open(run / "file/db.edb", memoTableLayout());
  auto tools = RecordTable::open(run / "file/cx.edb", toolsTableLayout());
  DeploymentSetup setup;
  setup.runDir = run;
  setup.archives = archives().source();
  setup.writeUpdater = [](const fs::path& dir) { return writeUpdaterWhenChanged(dir); };
  ToolLists lists;
  deployToolFiles(setup, *tools, lists);
}

void FirstStartInAnEmptyFolder(benchmark::State& state) {
  archives();
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<test::TempDir>();
    state.ResumeTiming();
    deployOnce(dir->path());
    state.PauseTiming();
    if (!fs::exists(dir->path() / "file/doziz/doziz.exe")) state.SkipWithError("nothing was unpacked");
    dir.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstStartInAnEmptyFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void LaterStart(benchmark::State& state) {
  test::TempDir dir;
  deployOnce(dir.path());
  for (auto _ : state) deployOnce(dir.path());
}
BENCHMARK(LaterStart)->Unit(benchmark::kMillisecond);

// The parts of a later start, to see where its time goes.
void LaterStartUpdaterOnly(benchmark::State& state) {
  test::TempDir dir;
  deployOnce(dir.path());
  for (auto _ : state) benchmark::DoNotOptimize(writeUpdaterWhenChanged(dir.path()));
}
BENCHMARK(LaterStartUpdaterOnly)->Unit(benchmark::kMillisecond);

void LaterStartWithoutUpdater(benchmark::State& state) {
  test::TempDir dir;
  deployOnce(dir.path());
  for (auto _ : state) {
    auto memos = RecordTable::open(dir.path() / "file/db.edb", memoTableLayout());
    auto tools = RecordTable::open(dir.path() / "file/cx.edb", toolsTableLayout());
    DeploymentSetup setup;
    setup.runDir = dir.path();
    setup.archives = archives().source();
    ToolLists lists;
    deployToolFiles(setup, *tools, lists);
  }
}
BENCHMARK(LaterStartWithoutUpdater)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
