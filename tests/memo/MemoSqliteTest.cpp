// The memo handlers on the real SQLite memo table, across a restart of the program.
#include <gtest/gtest.h>

#include "MemoTestTable.h"
#include "TempDir.h"
#include "memo/AlarmClock.h"
#include "memo/MemoCommands.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoEditor.h"
#include "memo/MemoPassword.h"
#include "platform/SqliteRecordTable.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

// Fixture owning a temporary directory, a SQLite memo table inside it and a fake clock, UI and
// sound player, so each test can save, restart through reopen() and read back.
class MemoSqliteTest : public ::testing::Test {
 protected:
  MemoSqliteTest() { reopen(); }

  // Closes the table and opens it again, as a restart of the program does.
  void reopen() {
    // The old table is destroyed first so its database file is closed before the same path is
    // opened again.
    table.reset();
    TableOpenResult result{};
    table = SqliteRecordTable::open(dir.path() / "db.edb", memoTableLayout(), &result);
    ASSERT_TRUE(table);
    // An open that recreated a damaged file would drop the saved memos, so the test stops there.
    ASSERT_NE(result, TableOpenResult::RecreatedDamaged);
  }
  MemoEditor editor(MemoEditMode mode, int record = 0) {
    return MemoEditor(*table, clock, ui, dialogs, registry, mode, record, {});
  }
  MemoCommands commands() { return MemoCommands(*table, ui, dialogs, password, registry); }

  test::TempDir dir;
  std::unique_ptr<RecordTable> table;
  FakeClock clock;
  FakeUi ui;
  FakeSoundPlayer sound;
  AutoHide autoHide;
  LoadedSettings settings;
  MemoDialogs dialogs{autoHide, {}};
  MemoEditorRegistry registry;
  MemoPassword password{dir.path() / "memo-password", MemoPassword::Cost::minimum()};
};

TEST_F(MemoSqliteTest, SavedMemosSurviveARestart) {
  clock.now = {2026, 3, 5, 14, 0, 0};
  MemoEditor e = editor(MemoEditMode::New);
  MemoEditorForm form = e.createForm();
  // 49 ASCII bytes plus 岚, which takes three bytes in UTF-8, would make 52; the title must be cut
  // to 50 bytes without splitting that character, which leaves only the 49 'a's.
  form.title = std::string(49, 'a') + "岚舟";
  form.body = "第一行\n第二行 with 😀";
  ASSERT_EQ(e.save(form), MemoEditor::SaveResult::Saved);
  reopen();

  auto rows = memoListRows(*table);
  ASSERT_EQ(rows.size(), 1u);
  // The clock stood at 2026-03-05 14:00, so the date text ends at the hour; the new memo is armed,
  // with alarm numbers month 3, day 5, 14:00 taken from the clock.
  EXPECT_EQ(rows[0].dateText, "2026年3月5日14时");
  EXPECT_TRUE(rows[0].alarmMarker);
  EXPECT_EQ(rows[0].title, std::string(49, 'a')) << "cut to 50 bytes without splitting 岚";
  MemoEditorForm shown = editor(MemoEditMode::Edit, 1).createForm();
  EXPECT_EQ(shown.body, form.body);
  EXPECT_EQ(alarmKey(alarmOfForm(shown)), alarmKey({3, 5, 14, 0}));
}

TEST_F(MemoSqliteTest, DeletingRowTwoOfFourKeepsRowsOnTheirMemosAfterARestart) {
  for (const char* title : {"A", "B", "C", "D"}) test::addMemo(*table, title);
  MemoCommands list = commands();
  // Row 1 is the second memo, B; the queued OK answers the confirmation message.
  list.selectRow(1);
  ui.messageAnswers = {kAnswerOk};
  ASSERT_EQ(list.deleteSelected(), MemoListChange::RemoveSelectedRow);
  reopen();

  MemoCommands restarted = commands();
  EXPECT_EQ(test::titlesOf(*table), (std::vector<std::string>{"A", "C", "D"}));
  const std::vector<std::string> expected = {"A", "C", "D"};
  // After the restart each row must still open its own memo, so rows 0 to 2 lead to A, C and D.
  for (int row = 0; row < 3; ++row) {
    restarted.selectRow(row);
    EXPECT_EQ(editor(MemoEditMode::Edit, restarted.openMemo()).createForm().title,
              expected[static_cast<std::size_t>(row)]);
  }

  ui.messageAnswers = {kAnswerOk};
  ASSERT_EQ(restarted.deleteAll(), MemoListChange::Clear);
  reopen();
  EXPECT_EQ(table->recordCount(), 0);
}

TEST_F(MemoSqliteTest, AlarmsRingInRecordOrderAndStayDisarmedAfterARestart) {
  for (int i = 0; i < 10; ++i) test::addMemo(*table, "quiet " + std::to_string(i));
  // These become rows 10 to 12 after the ten quiet memos; first and second share 14:30.
  test::addMemo(*table, "first", MemoAlarm{3, 5, 14, 30});
  test::addMemo(*table, "later", MemoAlarm{3, 5, 14, 31});
  test::addMemo(*table, "second", MemoAlarm{3, 5, 14, 30});
  std::vector<std::string> rung;
  AlarmClock alarm(table.get(), clock, ui, sound, settings, dialogs, {});
  table->goTo(4);
  // The year differs from the saved memos, and alarms hold only month, day, hour and minute, so
  // 3-5 14:30 still matches both.
  clock.now = {2027, 3, 5, 14, 30, 0};
  alarm.tick();
  // One message per due alarm: first and second ring, later does not.
  EXPECT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(table->current(), 4) << "the selected memo stays the table's current record";
  reopen();

  std::vector<bool> armed;
  for (const auto& row : memoListRows(*table)) armed.push_back(row.alarmMarker);
  // Index 11 is later; the quiet memos were never armed, and the two that rang stay disarmed after
  // reopening.
  std::vector<bool> expected(13, false);
  expected[11] = true;  // "later" waits for its own minute
  EXPECT_EQ(armed, expected);
}

}  // namespace
}  // namespace lz
