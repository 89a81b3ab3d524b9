// A search that lists a million rows through the real page controller: the process's memory
// (resident set) at idle, at its highest during the search and with the rows listed, and the
// longest stall of the event loop (the gap between two ticks of a 10 ms timer) while the rows
// arrive and while a new search clears them. Goals: at most 200 MB above idle, no stall over
// 100 ms.
//
// Generates, once, a tree of 1,000 folders of 1,000 empty files under the temporary folder
// (kept between runs; a marker says it is complete).

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "SearchPageWindow.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 1000;

fs::path treeRoot() {
  return fs::temp_directory_path() / "lz-search-million-tree";
}

bool ensureTree() {
  const fs::path root = treeRoot();
  if (fs::exists(root / ".complete")) return true;
  std::fprintf(stderr, "Generating %s (1,000,000 empty files) ...\n", root.c_str());
  fs::remove_all(root);
  for (int f = 0; f < kFolders; ++f) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "projects/area-%02d/folder-%04d", f / 100, f);
    const fs::path dir = root / folder;
    fs::create_directories(dir);
    for (int n = 0; n < kFilesPerFolder; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "report-%04d-%04d.dat", f, n);
      const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      ::close(fd);
    }
  }
  std::ofstream(root / ".complete").put('x');
  return true;
}

long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!ensureTree()) {
    std::fprintf(stderr, "Could not generate %s\n", treeRoot().c_str());
    return 1;
  }

  SearchPageWindow page(treeRoot());
  auto& ui = page.ui;
  auto* edit = page.edit;
  auto* start = page.start;
  auto* list = page.list;

  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 500) app.processEvents(QEventLoop::AllEvents, 50);
  const long idleKb = residentKb();

  struct Phase {
    qint64 longestGapMs = 0;
    qint64 totalMs = 0;
    long peakKb = 0;
  };
  auto runSearch = [&](const char* text, std::size_t messagesBefore) {
    Phase phase;
    QElapsedTimer total;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      phase.longestGapMs = std::max(phase.longestGapMs, sinceTick.restart());
      phase.peakKb = std::max(phase.peakKb, residentKb());
      if (ui.messages().size() > messagesBefore) app.quit();  // "搜索完毕！"
    });
    edit->setText(QString::fromLatin1(text));
    total.start();
    sinceTick.start();
    ticker.start(10);
    start->click();
    app.exec();
    phase.totalMs = total.elapsed();
    return phase;
  };

  const Phase flood = runSearch("report", 0);
  const int rows = list->model()->rowCount();
  const long listedKb = residentKb();
  // A new search clears the million rows first.
  const Phase clearing = runSearch("no-such-name", ui.messages().size());

  std::printf("rows listed: %d\n", rows);
  std::printf(
      "RSS idle: %ld MB   peak during the search: %ld MB (+%ld MB)   with the rows listed: %ld MB (+%ld MB)"
      "   goal: at most +200 MB\n",
      idleKb / 1024, flood.peakKb / 1024, (flood.peakKb - idleKb) / 1024, listedKb / 1024, (listedKb - idleKb) / 1024);
  std::printf(
      "longest event-loop stall: %lld ms while listing (%lld ms in all), %lld ms while a new search clears"
      " them   goal: at most 100 ms (timer period 10 ms)\n",
      static_cast<long long>(flood.longestGapMs), static_cast<long long>(flood.totalMs),
      static_cast<long long>(clearing.longestGapMs));
  return 0;
}
