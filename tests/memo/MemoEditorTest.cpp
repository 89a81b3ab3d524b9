/*
 * Exercises MemoEditor on plain form data without widgets. createForm fills a MemoEditorForm from
 * the clock or from a stored record, monthChanged and alarmCheckClicked adjust the form, and save
 * writes it to an in-memory table. The fixture's editor() helper builds editors whose hooks log
 * each always-on-top switch in ownOnTop and count list rebuilds. The form's indexes are
 * zero-based, while alarmOfForm and shownAlarm give the month, day, hour and minute values
 * themselves.
 */
#include <gtest/gtest.h>

#include "MemoTestTable.h"
#include "memo/AlarmClock.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoEditor.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

class MemoEditorTest : public ::testing::Test {
 protected:
  FakeMemoryRecordTable table{memoTableLayout()};
  FakeClock clock;
  FakeUi ui;
  AutoHide autoHide;
  LoadedSettings settings;
  MemoDialogs dialogs{autoHide, {}};
  MemoEditorRegistry registry;
  int rebuilds = 0;
  std::vector<bool> ownOnTop;

  // record defaults to 0 for New mode, and Edit mode takes the number of the record to write.
  MemoEditor editor(MemoEditMode mode, int record = 0) {
    return MemoEditor(table, clock, ui, dialogs, registry, mode, record,
                      {[this](bool on) { ownOnTop.push_back(on); }, [this] { ++rebuilds; }});
  }
  // Reads a record back by moving the table cursor to it.
  MemoRecord stored(int record) {
    table.goTo(record);
    return readCurrentMemo(table);
  }
};

// Selected values as the boxes show them: month, day, hour, minute.
std::vector<int> shownAlarm(const MemoEditorForm& form) {
  MemoAlarm alarm = alarmOfForm(form);
  return {alarm.month, alarm.day, alarm.hour, alarm.minute};
}

TEST_F(MemoEditorTest, NewMemoStartsArmedAtThePresentMinuteAndRingsAtTheNextTick) {
  clock.now = {2026, 3, 5, 0, 7, 12};
  MemoEditor e = editor(MemoEditMode::New);
  MemoEditorForm form = e.createForm();
  EXPECT_TRUE(form.alarmChecked);
  EXPECT_EQ(shownAlarm(form), (std::vector<int>{3, 5, 0, 7}));
  // On 5 March at 00:07:12 the form is armed at 3, 5, 0, 7. monthIndex 2 is March and hourIndex 0
  // is hour 0, because the indexes are zero-based.
  EXPECT_EQ(form.monthIndex, 2);
  EXPECT_EQ(form.hourIndex, 0);
  EXPECT_EQ(form.dayCount, 31);

  form.title = "起床";
  form.body = "早会";
  EXPECT_EQ(e.save(form), MemoEditor::SaveResult::Saved);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"保存成功！"});
  EXPECT_EQ(rebuilds, 1);
  MemoRecord memo = stored(1);
  EXPECT_EQ(memo.title, "起床");
  EXPECT_EQ(memo.body, "早会");
  EXPECT_EQ(memo.savedAt, clock.now);
  EXPECT_TRUE(memo.alarmArmed);

  FakeSoundPlayer sound;
  // An AlarmClock over the same table rings the memo just saved at the next tick in the same
  // minute, 00:07:13.
  AlarmClock alarm(&table, clock, ui, sound, settings, dialogs, {});
  clock.now.second = 13;
  alarm.tick();
  EXPECT_EQ(ui.messages().back(), kAlarmMessage);
}

TEST_F(MemoEditorTest, EditShowsTheStoredMemoWhateverTheCurrentMonth) {
  test::addMemo(table, "年末", MemoAlarm{12, 31, 23, 59});
  test::addMemo(table, "无闹铃");
  clock.now = {2026, 2, 10, 8, 0, 0};

  // Editing in February still gives 31 days and day index 30 for a stored 31 December, because the
  // day list follows the stored month rather than the clock.
  MemoEditorForm armed = editor(MemoEditMode::Edit, 1).createForm();
  EXPECT_EQ(armed.title, "年末");
  EXPECT_EQ(armed.body, "年末 body");
  EXPECT_TRUE(armed.alarmChecked);
  EXPECT_EQ(armed.dayCount, 31);
  EXPECT_EQ(shownAlarm(armed), (std::vector<int>{12, 31, 23, 59}));
  EXPECT_EQ(armed.dayIndex, 30);

  MemoEditorForm unarmed = editor(MemoEditMode::Edit, 2).createForm();
  EXPECT_FALSE(unarmed.alarmChecked);
}

TEST_F(MemoEditorTest, DayListFollowsTheMonth) {
  struct Case {
    int month;
    int days;
  };
  // Month 0 falls back to 31 days, and February always has 29.
  for (const auto& c : std::vector<Case>{{1, 31}, {2, 29}, {4, 30}, {6, 30}, {9, 30}, {11, 30}, {12, 31}, {0, 31}})
    EXPECT_EQ(alarmDaysInMonth(c.month), c.days) << c.month;

  MemoEditor e = editor(MemoEditMode::New);
  clock.now = {2026, 1, 31, 9, 0, 0};
  MemoEditorForm form = e.createForm();
  form.monthIndex = 1;  // February
  e.monthChanged(form);
  EXPECT_EQ(form.dayCount, 29);
  EXPECT_EQ(alarmOfForm(form).day, 29) << "day 31 becomes the last day February has";
  form.monthIndex = 2;  // March
  e.monthChanged(form);
  EXPECT_EQ(form.dayCount, 31);
  // Going back to a longer month keeps the clamped day 29 rather than restoring 31.
  EXPECT_EQ(alarmOfForm(form).day, 29);
}

TEST_F(MemoEditorTest, StoredDayTheMonthCannotHaveIsNeverSavedAsZero) {
  // 31 April cannot be shown, so the form offers 30 and the save writes 30.
  test::addMemo(table, "damaged", MemoAlarm{4, 31, 8, 0});
  MemoEditor e = editor(MemoEditMode::Edit, 1);
  MemoEditorForm form = e.createForm();
  EXPECT_EQ(shownAlarm(form), (std::vector<int>{4, 30, 8, 0}));
  e.save(form);
  EXPECT_EQ(stored(1).alarm.day, 30);
}

TEST_F(MemoEditorTest, UntickingKeepsTheAlarmNumbersAndReTickingTakesThePresent) {
  test::addMemo(table, "memo", MemoAlarm{7, 1, 6, 30});
  clock.now = {2026, 11, 20, 17, 45, 0};
  MemoEditor e = editor(MemoEditMode::Edit, 1);
  MemoEditorForm form = e.createForm();

  // Unticking saves the memo unarmed but keeps 7, 1, 6, 30. Ticking again loads 20 November 17:45,
  // and November has 30 days.
  form.alarmChecked = false;
  e.alarmCheckClicked(form);
  e.save(form);
  MemoRecord memo = stored(1);
  EXPECT_FALSE(memo.alarmArmed);
  EXPECT_EQ(alarmKey(memo.alarm), alarmKey({7, 1, 6, 30}));

  form.alarmChecked = true;
  e.alarmCheckClicked(form);
  EXPECT_EQ(shownAlarm(form), (std::vector<int>{11, 20, 17, 45}));
  EXPECT_EQ(form.dayCount, 30);
}

TEST_F(MemoEditorTest, SaveRules) {
  MemoEditor e = editor(MemoEditMode::New);
  MemoEditorForm form = e.createForm();

  // An empty title is refused before anything is written or rebuilt.
  form.title = "";
  EXPECT_EQ(e.save(form), MemoEditor::SaveResult::EmptyTitle);
  EXPECT_EQ(ui.messages().back(), "标题不能为空！");
  EXPECT_EQ(table.recordCount(), 0);
  EXPECT_EQ(rebuilds, 0);

  form.title = " ";
  EXPECT_EQ(e.save(form), MemoEditor::SaveResult::Saved) << "a title of spaces is not empty";
  form.title = "same";
  e.save(form);
  e.save(form);
  EXPECT_EQ(test::titlesOf(table), (std::vector<std::string>{" ", "same", "same"})) << "new mode adds every time";

  // failAppend makes the next append fail. The failure still rebuilds the list, which brings
  // rebuilds to 4 after the three saves.
  table.failAppend = true;
  EXPECT_EQ(e.save(form), MemoEditor::SaveResult::Failed);
  EXPECT_EQ(ui.messages().back(), "保存失败！");
  EXPECT_EQ(rebuilds, 4) << "the list is rebuilt after a failure too";

  // Every box of the editor drops its own always-on-top state and takes it back.
  EXPECT_EQ(ownOnTop, (std::vector<bool>{false, true, false, true, false, true, false, true, false, true}));
}

// The memo table could not be opened at start and the program runs on one in memory: a save
// would be gone at the next start, so it is refused as failed, not reported as kept.
TEST_F(MemoEditorTest, ASaveToATableThatIsNotKeptFails) {
  test::addMemo(table, "old", MemoAlarm{1, 2, 3, 4});
  for (MemoEditMode mode : {MemoEditMode::New, MemoEditMode::Edit}) {
    // The third hook value, false, marks the table as not kept, so saves fail in both modes and
    // only old remains.
    MemoEditor e(table, clock, ui, dialogs, registry, mode, mode == MemoEditMode::Edit ? 1 : 0,
                 {[](bool) {}, [this] { ++rebuilds; }, false});
    MemoEditorForm form = e.createForm();
    form.title = "kept only in the window";
    EXPECT_EQ(e.save(form), MemoEditor::SaveResult::Failed);
    EXPECT_EQ(ui.messages().back(), "保存失败！");
  }
  EXPECT_EQ(test::titlesOf(table), std::vector<std::string>{"old"});
}

TEST_F(MemoEditorTest, EachEditorWritesItsOwnRecord) {
  test::addMemo(table, "one");
  test::addMemo(table, "two");
  MemoEditor first = editor(MemoEditMode::Edit, 1);
  MemoEditor second = editor(MemoEditMode::Edit, 2);
  MemoEditorForm a = first.createForm();
  MemoEditorForm b = second.createForm();
  // Each editor keeps its own record number, so moving the cursor between the reads and the saves
  // changes nothing.
  table.goTo(2);  // whatever the list selects meanwhile
  a.title = "one edited";
  first.save(a);
  b.title = "two edited";
  second.save(b);
  EXPECT_EQ(test::titlesOf(table), (std::vector<std::string>{"one edited", "two edited"}));
}

}  // namespace
}  // namespace lz
