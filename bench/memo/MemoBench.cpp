// The memo table's two hot paths with 10,000 memos in the real SQLite table:
//   BM_AlarmTick     one AlarmTimer tick with 100 armed memos   (target: under 2 ms)
//   BM_RebuildList   *rebuild list* into MemoList               (target: under 200 ms)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <filesystem>
#include <stdexcept>

#include "memo/AlarmClock.h"
#include "memo/MemoController.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoRecord.h"
#include "platform/Platform.h"
#include "platform/SqliteRecordTable.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"
#include "settings/StartupSettings.h"
#include "shell/AutoHide.h"

namespace lz {
namespace {

constexpr int kMemos = 10'000;
constexpr int kArmed = 100;

// A memo table of kMemos memos, kArmed of them armed for minutes the benchmark never
// reaches. The rows go in through SQLite in one transaction: through the record table every
// field write is its own durable transaction, which would take minutes here.
class MemoTableFile {
 public:
  MemoTableFile() {
    char pattern[] = "/tmp/lz-memo-bench-XXXXXX";
    m_dir = ::mkdtemp(pattern);
    std::vector<std::uint8_t> body;
    {
      auto table = SqliteRecordTable::open(file(), memoTableLayout());
      MemoRecord memo;
      memo.body = "明天上午九点开会，带上季度报告和预算表。";
      if (!saveMemo(*table, 0, memo)) throw std::runtime_error("the memo fixture could not be saved");
      table->goTo(1);
      body = table->readBytes(kMemoBodyField);
      table->deleteCurrent();
      table->purge();
    }
    sqlite3* db = nullptr;
    sqlite3_open(file().c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO db (正文, 标题, 时间, 闹铃, 月闹铃, 日闹铃, 时闹铃, 分闹铃) "
                       "VALUES (?1, ?2, '2026-03-05 14:30:09', ?3, 12, 31, 23, ?4)",
                       -1, &insert, nullptr);
    for (int n = 1; n <= kMemos; ++n) {
      std::string title = "备忘录 " + std::to_string(n);
      sqlite3_bind_blob(insert, 1, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, n % (kMemos / kArmed) == 0 ? 1 : 0);
      sqlite3_bind_int(insert, 4, n % 60);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~MemoTableFile() { std::filesystem::remove_all(m_dir); }

  std::filesystem::path file() const { return m_dir / "db.edb"; }

 private:
  std::filesystem::path m_dir;
};

const MemoTableFile& tableFile() {
  static const MemoTableFile file;
  return file;
}

void BM_AlarmTick(benchmark::State& state) {
  auto table = SqliteRecordTable::open(tableFile().file(), memoTableLayout());
  FakeClock clock;
  clock.now = {2026, 3, 5, 14, 30, 0};
  FakeUi ui;
  FakeSoundPlayer sound;
  AutoHide autoHide;
  LoadedSettings settings;
  MemoDialogs dialogs(autoHide, {});
  AlarmClock alarm(table.get(), clock, ui, sound, settings, dialogs, {});
  if (table->recordsWhere(kMemoAlarmArmedField).size() != kArmed) state.SkipWithError("table not as expected");
  for (auto _ : state) alarm.tick();
  if (!ui.shown.empty()) state.SkipWithError("an alarm rang");
  state.counters["memos"] = kMemos;
  state.counters["armed"] = kArmed;
}
BENCHMARK(BM_AlarmTick)->Unit(benchmark::kMillisecond);

// The rows alone, as the logic builds them from the table.
void BM_RebuildRows(benchmark::State& state) {
  auto table = SqliteRecordTable::open(tableFile().file(), memoTableLayout());
  for (auto _ : state) benchmark::DoNotOptimize(memoListRows(*table));
  state.counters["memos"] = kMemos;
}
BENCHMARK(BM_RebuildRows)->Unit(benchmark::kMillisecond);

// The whole *rebuild list*: the rows and the MemoList widget refilled.
void BM_RebuildList(benchmark::State& state) {
  auto table = SqliteRecordTable::open(tableFile().file(), memoTableLayout());
  QWidget window;
  auto* list = new QTreeWidget(&window);
  list->setObjectName("MemoList");
  list->setHeaderLabels({QStringLiteral("发表日期"), QStringLiteral("标题")});
  FakeClock clock;
  FakeUi ui;
  FakeSoundPlayer sound;
  Platform platform{&ui, &clock, nullptr, nullptr, &sound, nullptr};
  AutoHide autoHide;
  LoadedSettings settings;
  char pattern[] = "/tmp/lz-memo-bench-pw-XXXXXX";
  std::filesystem::path passwordDir = ::mkdtemp(pattern);
  auto* controller =
      new MemoController(window, platform, autoHide, settings, table.get(), passwordDir / "memo-password");
  window.show();
  for (auto _ : state) {
    controller->rebuildList();
    QApplication::processEvents();
  }
  if (list->topLevelItemCount() != kMemos) state.SkipWithError("list not filled");
  state.counters["memos"] = kMemos;
  std::filesystem::remove_all(passwordDir);
}
BENCHMARK(BM_RebuildList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lz

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
