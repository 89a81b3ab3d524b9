/*
 * Checks that memo saves survive a process killed in the middle of writing. A separate save-loop
 * program writes memos into a SQLite-backed table and appends one progress line per finished save,
 * and the test kills it with SIGKILL at three points, each run going on with the same table file.
 * Afterwards the table must open normally, and every memo and edit reported in the progress file
 * must read back with the content the loop derives from its number.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "memo/MemoRecord.h"
#include "platform/SqliteRecordTable.h"
#include "support/ProcessRunner.h"

namespace lz {
namespace {

// Returns one entry per line, and a missing file gives an empty list, which counts as zero saves
// so far.
std::vector<std::string> progressLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Starts the save loop, lets it report `saves` more saves and kills it with SIGKILL.
void killWhileSaving(const std::filesystem::path& table, const std::filesystem::path& progress, std::size_t saves) {
  // Counts the existing lines first, so the wait is for `saves` new lines rather than for a total.
  std::size_t before = progressLines(progress).size();
  testing::Spawned loop = testing::spawnProgram({LZ_MEMO_SAVE_LOOP, table.string(), progress.string()}, {});
  ASSERT_GT(loop.pid, 0);
  bool busy = testing::waitUntil([&] { return progressLines(progress).size() >= before + saves; }, 60000);
  ::kill(loop.pid, SIGKILL);
  // SIGKILL is sent before the busy check so the child never outlives a failed wait, and waitpid
  // reaps it and gives the status checked below.
  int status = 0;
  ::waitpid(loop.pid, &status, 0);
  ASSERT_TRUE(busy) << "the save loop did not get going";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(MemoCrash, EverySaveReportedBeforeAKillIsThereAfterReopening) {
  test::TempDir dir;
  const auto tableFile = dir.path() / "db.edb";
  const auto progress = dir.path() / "progress";
  // Killed at three different moments; each run goes on from the table the last one left.
  for (std::size_t saves : {5u, 12u, 7u}) killWhileSaving(tableFile, progress, saves);

  TableOpenResult result{};
  auto table = SqliteRecordTable::open(tableFile, memoTableLayout(), &result);
  ASSERT_TRUE(table);
  EXPECT_EQ(result, TableOpenResult::Opened) << "the table is intact, not moved aside";

  int lastEdit = 0;
  // A line is either "edit N" or another kind followed by record number N. Edit lines keep the
  // highest edit reported. Every other line's record is checked for its title, a body padded with
  // (N % 7) × 100 x's, an alarm armed only for even N and alarm minute N % 60. For example, record
  // 9 has 200 x's and no alarm.
  for (const std::string& line : progressLines(progress)) {
    std::istringstream parts(line);
    std::string kind;
    int number = 0;
    parts >> kind >> number;
    if (kind == "edit") {
      lastEdit = number;
      continue;
    }
    ASSERT_TRUE(table->goTo(number)) << line;
    MemoRecord memo = readCurrentMemo(*table);
    EXPECT_EQ(memo.title, "memo " + std::to_string(number));
    EXPECT_EQ(memo.body,
              "正文 " + std::to_string(number) + std::string(static_cast<std::size_t>(number % 7) * 100, 'x'));
    EXPECT_EQ(memo.alarmArmed, number % 2 == 0);
    if (memo.alarmArmed) {
      EXPECT_EQ(memo.alarm.minute, number % 60);
    }
  }
  ASSERT_GT(lastEdit, 0);
  // Record 1's body holds the edit counter as a number, and it must be at least the last edit
  // reported.
  table->goTo(1);
  EXPECT_GE(std::stoi(readCurrentMemo(*table).body), lastEdit) << "an edit reported as saved was lost";
}

}  // namespace
}  // namespace lz
