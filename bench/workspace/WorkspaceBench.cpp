// Folder tabs at the sizes the panel must handle, as a person meets them: a click on the
// tab until its first screen is laid out and painted, until every row has arrived (the rows
// in view with all their columns), and until every row's details have arrived; a delete in
// a large folder until the list shows it; and the column sort.
// Run: QT_QPA_PLATFORM=offscreen build/<dir>/bench/bench_workspace
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

#include "TempDir.h"
#include "platform/Platform.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeMemoryRecordTable.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "platform/linux/LinuxFileIcons.h"
#include "shell/AutoHide.h"
#include "shell/ItemListView.h"
#include "shell/MenuBuilder.h"
#include "workspace/ListSort.h"
#include "workspace/ToolsTable.h"
#include "workspace/WorkspaceController.h"

namespace lz {
namespace {

// The workspace's controls as the main window has them, over the real file icons.
struct Panel {
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  FakeClipboard clipboard;
  LinuxFileIcons icons;
  FakeMemoryRecordTable tools{toolsTableLayout()};
  AutoHide autoHide;
  // The designated initializers point at the fakes and icons declared above. Members are built in
  // declaration order, so those members must stay above this one.
  Platform platform{.ui = &ui, .processes = &processes, .shell = &shell, .fileIcons = &icons, .clipboard = &clipboard};
  TempDir run;
  QWidget window;
  // The tabs and the menu are children of window, and the list is a child of tabs, so Qt deletes
  // all three with window and the raw pointers are never deleted here.
  QTabWidget* tabs = new QTabWidget(&window);
  ItemListView* list = new ItemListView(tabs);
  QMenu* itemMenu = new QMenu(&window);
  std::unique_ptr<WorkspaceController> controller;

  Panel() {
    tabs->setObjectName("WorkspaceTabs");
    // Four blank pages give the tab bar the indices that folderTabClick switches between,
    // kToolsTab and kFirstFolderTab.
    for (int i = 0; i < 4; ++i) tabs->addTab(new QWidget, QString());
    list->setObjectName("ItemList");
    itemMenu->setObjectName("ItemMenu");
    fillMenu(*itemMenu, MenuId::ItemMenu);
    // The config file lies in this Panel's own TempDir, so each Panel starts with no settings left
    // from an earlier one.
    controller = std::make_unique<WorkspaceController>(window, platform, autoHide, tools, run.path / "config.ini",
                                                       WorkspaceHooks{});
    // Fixed sizes keep the number of rows on the first screen the same in every run and every
    // Panel.
    tabs->resize(420, 560);
    list->setGeometry(4, 30, 410, 520);
    window.resize(440, 580);
    window.show();
    // Lets the window show and do its first layout before anything is timed.
    QApplication::processEvents();
  }
  Workspace& workspace() { return controller->workspace(); }
  // Returns whichever of the two child views the list currently shows, so layout and painting hit
  // the visible one.
  QAbstractItemView* view() {
    return list->mode() == ItemListView::Mode::Icon ? static_cast<QAbstractItemView*>(list->iconView())
                                                    : static_cast<QAbstractItemView*>(list->detailView());
  }
  // Lays out and paints what the view shows now.
  void paintNow() {
    // doItemsLayout lays out now instead of waiting for a delayed layout, and repaint paints at
    // once instead of scheduling an update, so both costs fall inside the caller's clock.
    view()->doItemsLayout();
    view()->viewport()->repaint();
  }
};

// One folder per size, made on the first request and reused for the rest of the process; the
// static map keeps each TempDir alive until exit. Names cycle through ten endings, for example i =
// 13 gives "文档13.pdf" and i = 9 gives "文档9" with no extension.
const TempDir& folderOf(int files) {
  static std::map<int, TempDir> made;
  auto [it, fresh] = made.try_emplace(files);
  if (fresh) {
    const char* extensions[] = {".txt", ".docx", ".xlsx", ".pdf", ".png", ".zip", ".exe", ".xyz", ".cpp", ""};
    for (int i = 0; i < files; ++i)
      std::ofstream(it->second.path / ("文档" + std::to_string(i) + extensions[i % 10])) << "content";
  }
  return it->second;
}

// Takes the upper middle for an even count, for example {1, 2, 3, 4} gives 3. It needs at least
// one value, which main keeps by holding runs at 1 or more.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct FillTimes {
  double firstScreenMs;
  double allRowsMs;     // every row listed, the rows in view complete and painted
  double allDetailsMs;  // every row's details too (detail view; the same as all rows in icon view)
  std::size_t rows;
};

// Away to the tools tab, then a click on the folder tab.
FillTimes folderTabClick(Panel& panel) {
  // Leaving the folder tab first makes the next setCurrentIndex a real switch; processing events
  // finishes that switch before the clock starts.
  panel.tabs->setCurrentIndex(kToolsTab);
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  panel.tabs->setCurrentIndex(kFirstFolderTab);
  panel.paintNow();
  // The first screen is whatever the synchronous switch and paint produced, before any queued
  // listing work has run.
  const double first = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  while (panel.workspace().isListing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  // One more pass handles events posted as the listing finished, before the final paint.
  QApplication::processEvents();
  panel.paintNow();
  const double all = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  // The row count is read once listing ends, before the details fill.
  const std::size_t rows = panel.workspace().list().rows.size();
  while (panel.workspace().isFilling()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  panel.paintNow();
  return {first, all, static_cast<double>(clock.nsecsElapsed()) / 1e6, rows};
}

// Which fills to time: every view at every size, or the one named on the command line
// ("--fill=detail:50000", for profiling one case with many runs: "--runs=40").
struct FillChoice {
  // By default this gives two views times three sizes, with five timed runs each.
  std::vector<ItemViewMode> modes{ItemViewMode::Icon, ItemViewMode::Detail};
  std::vector<int> sizes{10000, 50000, 100000};
  int runs = 5;
  bool deletes = true;
};

void reportFolderFills(const FillChoice& choice) {
  std::printf("%-34s %10s %10s %12s %8s   goal\n", "folder tab click", "first ms", "all ms", "details ms", "rows");
  for (const ItemViewMode mode : choice.modes) {
    for (const int files : choice.sizes) {
      // A fresh Panel for each case, so no view state or cache in the panel carries over from the
      // previous size.
      Panel panel;
      panel.workspace().folderTabs() = {{"Bench", folderOf(files).path.string()}};
      // The tab list is replaced first and syncTabs then brings the controller in line with it.
      panel.controller->syncTabs();
      if (mode == ItemViewMode::Detail) panel.workspace().showDetailView();
      // This untimed click warms the directory and the icon cache, so the medians compare warm
      // clicks only.
      folderTabClick(panel);  // warm: the directory and the icon cache
      std::vector<double> first, all, details;
      std::size_t rows = 0;
      for (int run = 0; run < choice.runs; ++run) {
        const FillTimes t = folderTabClick(panel);
        first.push_back(t.firstScreenMs);
        all.push_back(t.allRowsMs);
        details.push_back(t.allDetailsMs);
        rows = t.rows;
      }
      const std::string name = std::string(mode == ItemViewMode::Icon ? "icon" : "detail") + " view, " +
                               std::to_string(files / 1000) + "k files";
      // The all-rows goal is printed only for the 50k case.
      std::printf("%-34s %10.1f %10.1f %12.1f %8zu   first <= 30 ms%s\n", name.c_str(), median(first), median(all),
                  median(details), rows, files == 50000 ? ", all <= 150 ms" : "");
    }
  }
}

void reportDelete(int runs) {
  for (const ItemViewMode mode : {ItemViewMode::Icon, ItemViewMode::Detail}) {
    TempDir dir;
    // Every name gets .txt, unlike folderOf, so the deletes are not affected by a mix of file
    // types.
    for (int i = 0; i < 50000; ++i) std::ofstream(dir.path / ("文档" + std::to_string(i) + ".txt")) << "x";
    Panel panel;
    panel.workspace().folderTabs() = {{"Bench", dir.path.string()}};
    panel.controller->syncTabs();
    if (mode == ItemViewMode::Detail) panel.workspace().showDetailView();
    folderTabClick(panel);
    std::vector<double> times, operation, layout;
    for (int run = 0; run < runs; ++run) {
      // Selects the middle of the current list each run, so each run deletes a different row as
      // the list shrinks.
      panel.workspace().selectRow(static_cast<int>(panel.workspace().list().rows.size()) / 2);
      // Queues OK as the fake UI's answer to the next message, so a question asked during the
      // delete gets an answer without blocking.
      panel.ui.messageAnswers = {kAnswerOk};
      QElapsedTimer clock;
      clock.start();
      panel.workspace().deleteItem();
      // The three stamps come from one clock and are cumulative: the delete itself, then with
      // layout, then with the paint.
      operation.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
      panel.view()->doItemsLayout();
      layout.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
      panel.view()->viewport()->repaint();
      times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // Sorting lets back() be the maximum; median sorts its own copy.
    std::sort(times.begin(), times.end());
    std::printf(
        "%-34s %10.2f ms (max %.2f; file and model done at %.2f, layout at %.2f; rows left %zu)   goal <= 5 ms\n",
        mode == ItemViewMode::Icon ? "delete one of 50k, icon view" : "delete one of 50k, detail view", median(times),
        times.back(), median(operation), median(layout), panel.workspace().list().rows.size());
  }
}

// Another program creates one file in a folder of 50k shown by the panel: the time the event
// loop spends on it, from the changed names to the painted list.
void reportExternalChange(int runs) {
  for (const ItemViewMode mode : {ItemViewMode::Icon, ItemViewMode::Detail}) {
    TempDir dir;
    for (int i = 0; i < 50000; ++i) std::ofstream(dir.path / ("文档" + std::to_string(i) + ".txt")) << "x";
    Panel panel;
    panel.workspace().folderTabs() = {{"Bench", dir.path.string()}};
    panel.controller->syncTabs();
    if (mode == ItemViewMode::Detail) panel.workspace().showDetailView();
    folderTabClick(panel);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      // Each run writes a new name, 外部0.txt, 外部1.txt and so on, so every run is a real addition.
      std::ofstream(dir.path / ("外部" + std::to_string(run) + ".txt")) << "new";
      while (!panel.controller->folderWatch().hasChanges()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // The clock starts only once changes are pending, so it measures applying them, laying out
      // and painting, and not the watcher's delay.
      QElapsedTimer clock;
      clock.start();
      panel.controller->applyFolderChanges();
      panel.view()->doItemsLayout();
      panel.view()->viewport()->repaint();
      times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-34s %10.2f ms (max %.2f; rows %zu)   goal <= 5 ms\n",
                mode == ItemViewMode::Icon ? "external new file in 50k, icon" : "external new file in 50k, detail",
                median(times), times.back(), panel.workspace().list().rows.size());
  }
}

ItemListData randomTable(std::size_t rows) {
  // A fixed seed gives the same table on every call, so the timed sort and the check see the same
  // data.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> letter(0, 25), number(0, 999);
  ItemListData list;
  list.mode = ItemViewMode::Detail;
  list.columns = {{"name", 100}, {"size", 100}, {"position", 100}};
  for (std::size_t i = 0; i < rows; ++i) {
    std::string name(3, 'a');
    // One draw picks the case and another picks one of the first six letters, so names such as
    // "aBf" repeat often and differ by case alone; this exercises equal keys and case folding.
    for (char& c : name) c = static_cast<char>((letter(random) % 2 ? 'a' : 'A') + letter(random) % 6);
    // The position column holds i, so each sorted row can be traced back to where it started.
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
    // The key is upper-cased so that text compares without regard to case; numbers are parsed from
    // the original text.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    w.push_back({key, numbers ? std::stod(row.text(static_cast<std::size_t>(column))) : 0.0, row.itemValue});
  }
  // Numbers closer than 1e-7 count as equal.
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
  // The last remaining element is appended without a scan.
  if (!w.empty()) order.push_back(w.front().row);
  return order;
}

void BM_SortList10000(benchmark::State& state) {
  const ItemListData table = randomTable(10000);
  const int column = static_cast<int>(state.range(0));
  const bool ascending = state.range(1) != 0;
  ItemListData sorted;
  for (auto _ : state) {
    // The table copy is made with the timer paused, so only the sort is measured.
    state.PauseTiming();
    sorted = table;
    state.ResumeTiming();
    // Column 1 holds numbers and sorts as real values; columns 0 and 2 sort as text.
    sortList(sorted, column, ascending, false, column == 1 ? kSortReal : kSortText);
  }
  std::vector<int> order;
  for (const auto& row : sorted.rows) order.push_back(row.itemValue);
  // Only the last iteration's result is checked, once, after timing.
  const bool same = order == selectionOrder(table, column, ascending, column == 1);
  state.counters["same_order_as_selection"] = same ? 1 : 0;
  if (!same) state.SkipWithError("the order differs from the selection rule");
}
// Runs columns 0 and 1, each descending and ascending.
BENCHMARK(BM_SortList10000)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lz

int main(int argc, char** argv) {
  // Uses the caller's platform if one is set and offscreen otherwise; it must be set before
  // QApplication is built, since the platform is chosen then.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  lz::FillChoice choice;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--fill=")) {
      const auto colon = arg.find(':');
      // Compares the six characters after "--fill="; anything other than "detail" selects the icon
      // view.
      choice.modes = {arg.compare(7, 6, "detail") == 0 ? lz::ItemViewMode::Detail : lz::ItemViewMode::Icon};
      if (colon != std::string::npos) choice.sizes = {std::stoi(arg.substr(colon + 1))};
      choice.deletes = false;
    } else if (arg.starts_with("--runs=")) {
      choice.runs = std::max(1, std::stoi(arg.substr(7)));
    } else if (arg == "--delete-only") {
      // With the mode list empty, reportFolderFills prints only its header line.
      choice.modes.clear();
    } else if (arg == "--external-only") {
      choice.modes.clear();
      choice.deletes = false;
      // This runs at once inside the argument loop, so it uses only a --runs that came before this
      // flag.
      lz::reportExternalChange(std::max(choice.runs, 9));
    }
  }
  lz::reportFolderFills(choice);
  if (choice.deletes) lz::reportDelete(std::max(choice.runs, 9));
  if (choice.deletes) lz::reportExternalChange(std::max(choice.runs, 9));
  // Google Benchmark runs last, after all the reports above.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
