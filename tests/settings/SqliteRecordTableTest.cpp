/*
 * Tests RecordTable, a file-backed table opened through RecordTable::open with a TableLayout,
 * always inside a temporary directory. Each test creates or opens a table, moves its
 * current-record cursor with appendBlank and goTo, writes and reads typed fields by name, and
 * checks what survives reopening, purging, clearing, damaged files and a killed process. The
 * helpers at the top open a table while checking the reported TableOpenResult, append named tool
 * records, list names in record order, and find moved-aside copies of a damaged cx.edb. One test
 * opens the file directly with SQLite to check that the alarm query uses an index.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "TestFiles.h"
#include "platform/SqliteRecordTable.h"

namespace lz {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// result starts as Failed, so if open leaves it unset the check compares Failed against the
// expected result. A mismatch is recorded without stopping the test.
std::unique_ptr<RecordTable> openTable(const std::filesystem::path& file, const TableLayout& layout,
                                       TableOpenResult expected) {
  TableOpenResult result = TableOpenResult::Failed;
  auto table = RecordTable::open(file, layout, &result);
  EXPECT_EQ(result, expected);
  return table;
}

// Each name becomes its own new record. ASSERT inside a void helper returns only from the helper,
// so the calling test goes on after a failure.
void appendTools(RecordTable& table, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    ASSERT_TRUE(table.appendBlank());
    ASSERT_TRUE(table.writeText("程序名称", name));
  }
}

std::vector<std::string> toolNames(RecordTable& table) {
  std::vector<std::string> names;
  // Record numbers start at 1. The loop stops at the first number goTo refuses, so names come back
  // in record order, and an empty table gives an empty list.
  for (int n = 1; table.goTo(n); ++n) names.push_back(table.readText("程序名称"));
  return names;
}

std::vector<std::filesystem::path> damagedCopies(const TempDir& dir) {
  std::vector<std::filesystem::path> found;
  // Only the top level of the directory is scanned. Any entry starting with the prefix counts,
  // whether or not its stamp is well formed.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with("cx.edb.damaged-")) found.push_back(entry.path());
  return found;
}

// "cx.edb.damaged-" + YYYYmmdd-HHMMSS
bool isDamagedName(const std::string& name) {
  const std::string prefix = "cx.edb.damaged-";
  // The start is clamped so that a name shorter than the prefix gives an empty stamp instead of
  // throwing std::out_of_range.
  const std::string stamp = name.substr(std::min(name.size(), prefix.size()));
  auto digits = [&](std::size_t from, std::size_t count) {
    return std::all_of(stamp.begin() + static_cast<long>(from), stamp.begin() + static_cast<long>(from + count),
                       [](unsigned char c) { return std::isdigit(c); });
  };
  // The size check runs before digits, and && stops early, so the iterator ranges never pass the
  // end of stamp. Example: for the stamp "12345678-123456", the size is 15, '-' sits at index 8,
  // and indexes 0–7 and 9–14 are digits.
  return name.starts_with(prefix) && stamp.size() == 15 && stamp[8] == '-' && digits(0, 8) && digits(9, 6);
}

TEST(RecordTable, MemoFieldsRoundTripAndPersistAcrossReopening) {
  TempDir dir;
  // The test never creates the "file" subfolder, so getting Created also shows that open makes the
  // missing folder.
  const auto file = dir / "file" / "db.edb";
  // The zero bytes inside body check that bytes are stored by length and not cut at the first NUL.
  const std::vector<std::uint8_t> body = {0x0D, 0x0F, 0x3E, 0x03, 0, 0, 0, 0, 0xFF};
  const DateTime saved{2026, 2, 28, 23, 59, 7};
  {
    auto table = openTable(file, memoTableLayout(), TableOpenResult::Created);
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->appendBlank());
    EXPECT_TRUE(table->writeBytes("正文", body));
    EXPECT_TRUE(table->writeText("标题", "购物"));
    EXPECT_TRUE(table->writeDateTime("时间", saved));
    EXPECT_TRUE(table->writeLogical("闹铃", true));
    EXPECT_TRUE(table->writeInt("月闹铃", 12));
    EXPECT_TRUE(table->writeInt("分闹铃", -7));
  }
  auto table = openTable(file, memoTableLayout(), TableOpenResult::Opened);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->recordCount(), 1);
  ASSERT_TRUE(table->goTo(1));
  EXPECT_EQ(table->readBytes("正文"), body);
  EXPECT_EQ(table->readText("标题"), "购物");
  EXPECT_EQ(table->readDateTime("时间"), saved);
  EXPECT_TRUE(table->readLogical("闹铃"));
  EXPECT_EQ(table->readInt("月闹铃"), 12);
  EXPECT_EQ(table->readInt("分闹铃"), -7);
  // A numeric field that was never written reads as 0.
  EXPECT_EQ(table->readInt("日闹铃"), 0);
}

TEST(RecordTable, AppendBlankMakesAnEmptyCurrentRecord) {
  TempDir dir;
  auto table = openTable(dir / "db.edb", memoTableLayout(), TableOpenResult::Created);
  ASSERT_TRUE(table);
  // A fresh table has no current record, which shows as 0.
  EXPECT_EQ(table->current(), 0);
  ASSERT_TRUE(table->appendBlank());
  ASSERT_TRUE(table->writeText("标题", "first"));
  ASSERT_TRUE(table->appendBlank());
  EXPECT_EQ(table->current(), 2);
  EXPECT_EQ(table->recordCount(), 2);
  // After the second appendBlank the cursor sits on record 2, so these reads see that fresh
  // record's empty defaults, not "first".
  EXPECT_EQ(table->readText("标题"), "");
  EXPECT_TRUE(table->readBytes("正文").empty());
  EXPECT_EQ(table->readDateTime("时间"), DateTime{});
  EXPECT_FALSE(table->readLogical("闹铃"));
  EXPECT_EQ(table->readInt("时闹铃"), 0);
}

TEST(RecordTable, RejectsWhatDoesNotFitTheLayoutOrTheRecordNumbers) {
  TempDir dir;
  auto table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Created);
  ASSERT_TRUE(table);
  // Before any appendBlank there is no current record, so writes fail and reads give empty text.
  EXPECT_FALSE(table->writeText("程序名称", "no current record"));
  EXPECT_EQ(table->readText("程序名称"), "");
  appendTools(*table, {"a", "b"});
  EXPECT_FALSE(table->goTo(0));
  EXPECT_FALSE(table->goTo(3));
  // A refused goTo leaves the cursor on the last appended record.
  EXPECT_EQ(table->current(), 2);
  EXPECT_FALSE(table->writeText("没有这个字段", "x"));
  EXPECT_FALSE(table->writeInt("程序名称", 1));  // a text field
  EXPECT_FALSE(table->writeLogical("闹铃", true));
  EXPECT_EQ(table->readText("程序图标"), "");
  // recordsWhere on a text field gives an empty list instead of matches.
  EXPECT_TRUE(table->recordsWhere("程序名称").empty());
  EXPECT_EQ(toolNames(*table), (std::vector<std::string>{"a", "b"}));
}

TEST(RecordTable, TextsAreCutToTheFieldWidthOnCharacterBoundaries) {
  TempDir dir;
  auto tools = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Created);
  auto memos = openTable(dir / "db.edb", memoTableLayout(), TableOpenResult::Created);
  ASSERT_TRUE(tools && memos);
  ASSERT_TRUE(tools->appendBlank());
  ASSERT_TRUE(memos->appendBlank());
  std::string thirtyChinese, tenChinese;
  for (int i = 0; i < 30; ++i) thirtyChinese += "岚";
  for (int i = 0; i < 10; ++i) tenChinese += "岚";
  struct Case {
    RecordTable* table;
    const char* field;
    std::string written;
    std::string stored;
  };
  // The limits are 20 bytes for 程序名称, 256 for 程序路径 and 50 for 标题. A character that would cross a
  // limit is dropped whole. Example: 19 'a' plus 岚 (two bytes) would need 21 bytes, so 岚 goes and
  // 19 bytes remain. 18 'a' plus 岚 fills exactly 20, so only the 'x' is cut.
  const Case cases[] = {
      {tools.get(), "程序名称", thirtyChinese, tenChinese},
      {tools.get(), "程序名称", std::string(19, 'a') + "岚", std::string(19, 'a')},
      {tools.get(), "程序名称", std::string(18, 'a') + "岚x", std::string(18, 'a') + "岚"},
      {tools.get(), "程序名称", "a😀b", "a😀b"},  // four bytes in GB18030
      {tools.get(), "程序路径", std::string(300, 'p'), std::string(256, 'p')},
      {memos.get(), "标题", std::string(49, 't') + "岚", std::string(49, 't')},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same current record, so each read sees only the latest write.
    ASSERT_TRUE(c.table->writeText(c.field, c.written));
    EXPECT_EQ(c.table->readText(c.field), c.stored) << c.field << " " << c.written;
  }
}

TEST(RecordTable, PurgeRemovesMarkedRecordsAndRenumbers) {
  TempDir dir;
  auto table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Created);
  ASSERT_TRUE(table);
  appendTools(*table, {"r1", "r2", "r3", "r4"});
  ASSERT_TRUE(table->goTo(2));
  ASSERT_TRUE(table->deleteCurrent());
  EXPECT_EQ(table->recordCount(), 4);  // only marked until the purge
  ASSERT_TRUE(table->purge());
  // After the purge, former record 3 is record 2 and former 4 is record 3.
  EXPECT_EQ(toolNames(*table), (std::vector<std::string>{"r1", "r3", "r4"}));

  appendTools(*table, {"r5"});  // a new record still comes last after the gap
  // Destroying the table before reopening means the names are read back from the file.
  table.reset();
  table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Opened);
  EXPECT_EQ(toolNames(*table), (std::vector<std::string>{"r1", "r3", "r4", "r5"}));
}

TEST(RecordTable, ClearRemovesEveryRecord) {
  TempDir dir;
  auto table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Created);
  ASSERT_TRUE(table);
  appendTools(*table, {"a", "b", "c"});
  ASSERT_TRUE(table->clear());
  EXPECT_EQ(table->recordCount(), 0);
  // clear also resets the cursor to "no current record".
  EXPECT_EQ(table->current(), 0);
  EXPECT_FALSE(table->goTo(1));
  appendTools(*table, {"after"});
  EXPECT_EQ(toolNames(*table), (std::vector<std::string>{"after"}));
}

TEST(RecordTable, RecordsWhereFindsArmedAlarmsThroughTheIndex) {
  TempDir dir;
  auto table = openTable(dir / "db.edb", memoTableLayout(), TableOpenResult::Created);
  ASSERT_TRUE(table);
  for (int n = 1; n <= 5; ++n) {
    ASSERT_TRUE(table->appendBlank());
    // Records 2, 4 and 5 are armed.
    ASSERT_TRUE(table->writeLogical("闹铃", n == 2 || n == 4 || n == 5));
  }
  ASSERT_TRUE(table->goTo(5));
  ASSERT_TRUE(table->writeLogical("闹铃", false));  // rung and cleared
  // Record 5 was disarmed, so only 2 and 4 match.
  EXPECT_EQ(table->recordsWhere("闹铃"), (std::vector<int>{2, 4}));
  ASSERT_TRUE(table->goTo(1));
  ASSERT_TRUE(table->deleteCurrent());
  ASSERT_TRUE(table->purge());
  // Purging record 1 renumbers the armed records 2 and 4 to 1 and 3.
  EXPECT_EQ(table->recordsWhere("闹铃"), (std::vector<int>{1, 3}));

  sqlite3* db = nullptr;
  // The query below prepares only if the file holds a table db with lz_id and lz_deleted columns.
  ASSERT_EQ(sqlite3_open_v2((dir / "db.edb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* plan = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "EXPLAIN QUERY PLAN SELECT lz_id FROM db WHERE \"闹铃\"=1 AND lz_deleted=0 "
                               "ORDER BY lz_id",
                               -1, &plan, nullptr),
            SQLITE_OK);
  // Column 3 of each plan row is its detail text. All rows are joined and searched for "USING
  // INDEX", which is missing if SQLite plans a full scan.
  std::string details;
  while (sqlite3_step(plan) == SQLITE_ROW) details += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
  sqlite3_finalize(plan);
  sqlite3_close(db);
  EXPECT_NE(details.find("USING INDEX"), std::string::npos) << details;
}

TEST(RecordTable, DamagedFilesAreMovedAsideUntouched) {
  sqlite3* db = nullptr;
  TempDir foreign;
  ASSERT_EQ(sqlite3_open((foreign / "other.db").c_str(), &db), SQLITE_OK);
  // A real SQLite file whose cx table has another layout.
  sqlite3_exec(db, "CREATE TABLE cx (a TEXT); INSERT INTO cx VALUES ('x');", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const std::pair<const char*, std::string> cases[] = {
      {"not a database", "this is the old record format, not SQLite\r\n" + std::string(600, '\x01')},
      {"another table layout", readFile(foreign / "other.db")},
  };
  for (const auto& [name, bytes] : cases) {
    // Each case gets its own directory, so damagedCopies sees only this case's copy.
    TempDir dir;
    writeFile(dir / "cx.edb", bytes);
    auto table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::RecreatedDamaged);
    ASSERT_TRUE(table) << name;
    EXPECT_EQ(table->recordCount(), 0);
    appendTools(*table, {"works"});
    auto copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u) << name;
    // The copy must hold the original bytes unchanged, and the new table must still accept
    // records.
    EXPECT_EQ(readFile(copies[0]), bytes) << name;
    EXPECT_TRUE(isDamagedName(copies[0].filename().string())) << copies[0];
  }
}

TEST(RecordTable, EmptyFileBecomesATableAndUnusablePlacesFail) {
  TempDir dir;
  // An empty file counts as new: open reports Created and makes no damaged copy.
  writeFile(dir / "cx.edb", "");
  auto table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Created);
  EXPECT_TRUE(table);
  EXPECT_TRUE(damagedCopies(dir).empty());

  writeFile(dir / "plain", "a file where a folder should be");
  // A path under a regular file cannot be created, so open returns null and reports Failed.
  EXPECT_FALSE(openTable(dir / "plain" / "cx.edb", toolsTableLayout(), TableOpenResult::Failed));
  std::filesystem::create_directory(dir / "folder.edb");
  EXPECT_FALSE(openTable(dir / "folder.edb", toolsTableLayout(), TableOpenResult::Failed));
  // A directory at the table path is neither replaced nor moved aside.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.edb"));
}

TEST(RecordTable, AKilledProcessKeepsWhatItSaved) {
  TempDir dir;
  // The child does the saving so that it can die by SIGKILL without ending the test process.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto table = RecordTable::open(dir / "cx.edb", toolsTableLayout());
    bool ok = table && table->appendBlank() && table->writeText("程序名称", "saved");
    if (ok) ::raise(SIGKILL);  // no destructor, no checkpoint, no clean close
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Only a child that saved reaches raise. Any failure ends in _exit(1), which is not a signal.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not save";
  // The parent reopens the file left by the killed child and expects the saved record.
  auto table = openTable(dir / "cx.edb", toolsTableLayout(), TableOpenResult::Opened);
  ASSERT_TRUE(table);
  EXPECT_EQ(toolNames(*table), (std::vector<std::string>{"saved"}));
}

}  // namespace
}  // namespace lz
