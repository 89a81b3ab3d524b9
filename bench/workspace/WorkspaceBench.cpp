// Folder fill, tools fill and column sort at the sizes the panel must handle.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench/bench_workspace
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Platform.h"
#include "platform/SqliteRecordTable.h"
#include "platform/fake/FakeMemoryRecordTable.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "platform/linux/LinuxFileIcons.h"
#include "shell/ItemListView.h"
#include "workspace/FilePictures.h"
#include "workspace/ItemListBinding.h"
#include "workspace/ListSort.h"
#include "workspace/ToolsTable.h"
#include "workspace/Workspace.h"

namespace lz {
namespace {

struct Panel {
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  LinuxFileIcons icons;
  FakeMemoryRecordTable tools{toolsTableLayout()};
  AppState app;
  Platform platform = [this] {
    Platform ports;
    ports.ui = &ui;
    ports.processes = &processes;
    ports.shell = &shell;
    ports.fileIcons = &icons;
    return ports;
  }();
  FilePictures pictures{icons};
  Workspace workspace{platform, app, tools, pictures};
  ItemListView view;
  ItemListBinding binding{view};

  Panel() {
    view.resize(400, 300);
    view.show();
    workspace.onListChanged = [this] { binding.render(workspace.list()); };
  }
};

const TempDir& tenThousandFiles() {
  static const TempDir dir = [] {
    TempDir d;
    const char* extensions[] = {".txt", ".docx", ".xlsx", ".pdf", ".png", ".zip", ".exe", ".xyz", ".cpp", ""};
    for (int i = 0; i < 10000; ++i) d.file("file" + std::to_string(i) + extensions[i % 10], "content");
    return d;
  }();
  return dir;
}

void folderFill(benchmark::State& state, ItemViewMode mode) {
  const TempDir& dir = tenThousandFiles();
  Panel panel;
  panel.workspace.folderTabs() = {{"Bench", dir.path.string()}};
  if (mode == ItemViewMode::Detail) panel.workspace.showDetailView();
  for (auto _ : state) {
    panel.workspace.setCurrentTab(kFirstFolderTab);
    QApplication::processEvents();  // layout and paint of the view
  }
  state.counters["rows"] = static_cast<double>(panel.workspace.list().rows.size());
}
void BM_FolderFillDetail(benchmark::State& state) {
  folderFill(state, ItemViewMode::Detail);
}
void BM_FolderFillIcon(benchmark::State& state) {
  folderFill(state, ItemViewMode::Icon);
}
BENCHMARK(BM_FolderFillDetail)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FolderFillIcon)->Unit(benchmark::kMillisecond)->Iterations(5);

// On the real SQLite table, each row with a 32×32 picture.
void BM_ToolsFill500(benchmark::State& state) {
  Panel panel;
  TempDir dir;
  auto tools = SqliteRecordTable::open(dir.path / "cx.edb", toolsTableLayout());
  Workspace workspace(panel.platform, panel.app, *tools, panel.pictures);
  workspace.onListChanged = [&] { panel.binding.render(workspace.list()); };
  const auto icon = *panel.pictures.programPicture();
  for (int i = 0; i < 500; ++i) {
    tools->appendBlank();
    tools->writeText(kToolNameField, "工具" + std::to_string(i));
    tools->writeText(kToolPathField, "/opt/tools/tool" + std::to_string(i));
    tools->writeBytes(kToolIconField, icon);
  }
  for (auto _ : state) {
    workspace.fillItemList();
    QApplication::processEvents();
  }
  state.counters["rows"] = static_cast<double>(workspace.list().rows.size());
}
BENCHMARK(BM_ToolsFill500)->Unit(benchmark::kMillisecond);

ItemListData randomTable(std::size_t rows) {
  std::mt19937 random(42);
  std::uniform_int_distribution<int> letter(0, 25), number(0, 999);
  ItemListData list;
  list.mode = ItemViewMode::Detail;
  list.columns = {{"name", 100}, {"size", 100}, {"position", 100}};
  for (std::size_t i = 0; i < rows; ++i) {
    std::string name(3, 'a');
    for (char& c : name) c = static_cast<char>((letter(random) % 2 ? 'a' : 'A') + letter(random) % 6);
    list.rows.push_back({{name, std::to_string(number(random)), std::to_string(i)}, 0, static_cast<int>(i), {}});
  }
  return list;
}

// The selection the column sort is defined by: repeatedly take the extreme key, the last of
// equal ones first. O(n²); only for checking the order.
std::vector<int> selectionOrder(const ItemListData& list, int column, bool ascending, bool numbers) {
  struct Pair {
    std::string text;
    double number;
    int row;
  };
  std::vector<Pair> w;
  for (const auto& row : list.rows) {
    std::string key = row.text(static_cast<std::size_t>(column));
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    w.push_back({key, numbers ? std::stod(row.text(static_cast<std::size_t>(column))) : 0.0, row.itemValue});
  }
  auto less = [&](const Pair& a, const Pair& b) { return numbers ? a.number - b.number < -1e-7 : a.text < b.text; };
  auto greater = [&](const Pair& a, const Pair& b) { return numbers ? a.number - b.number > 1e-7 : a.text > b.text; };
  std::vector<int> order;
  while (w.size() >= 2) {
    std::size_t candidate = 0;
    for (std::size_t p = 1; p < w.size(); ++p)
      if (!(ascending ? less(w[candidate], w[p]) : greater(w[candidate], w[p]))) candidate = p;
    order.push_back(w[candidate].row);
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(candidate));
  }
  if (!w.empty()) order.push_back(w.front().row);
  return order;
}

void BM_SortList10000(benchmark::State& state) {
  const ItemListData table = randomTable(10000);
  const int column = static_cast<int>(state.range(0));
  const bool ascending = state.range(1) != 0;
  ItemListData sorted;
  for (auto _ : state) {
    state.PauseTiming();
    sorted = table;
    state.ResumeTiming();
    sortList(sorted, column, ascending, false, column == 1 ? kSortReal : kSortText);
  }
  std::vector<int> order;
  for (const auto& row : sorted.rows) order.push_back(row.itemValue);
  const bool same = order == selectionOrder(table, column, ascending, column == 1);
  state.counters["same_order_as_selection"] = same ? 1 : 0;
  if (!same) state.SkipWithError("the order differs from the selection rule");
}
BENCHMARK(BM_SortList10000)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lz

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
