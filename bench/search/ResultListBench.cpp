// How long the event loop can stall while a search floods the result list: searches the
// benchmark tree for "e" (every one of its 200,000 files) through the real page controller
// and prints the longest gap between two ticks of a 10 ms timer, and the total time.
// Run bench_search_walk first to generate the tree.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "SearchPageWindow.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const auto root = std::filesystem::temp_directory_path() / "lz-search-bench-tree";
  if (!std::filesystem::exists(root / ".complete")) {
    std::fprintf(stderr, "Run bench_search_walk first: it generates %s\n", root.c_str());
    return 1;
  }

  SearchPageWindow page(root);
  auto& ui = page.ui;
  auto* edit = page.edit;
  auto* start = page.start;
  auto* list = page.list;
  edit->setText("e");

  QElapsedTimer total;
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 gap = sinceTick.restart();
    longestGap = std::max(longestGap, gap);
    if (!ui.messages().empty()) app.quit();  // "搜索完毕！"
  });
  total.start();
  sinceTick.start();
  ticker.start(10);
  start->click();
  app.exec();
  std::printf("results: %d   total: %lld ms   longest event-loop gap: %lld ms (timer period 10 ms)\n",
              list->model()->rowCount(), static_cast<long long>(total.elapsed()), static_cast<long long>(longestGap));
  return 0;
}
