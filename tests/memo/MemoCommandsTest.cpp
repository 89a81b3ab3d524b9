/*
 * Checks the memo list commands (menu states, opening, deleting one or all, adding) over a table
 * of four memos titled A to D, using a UI whose box answers are queued in advance. The fixture
 * links auto-hide to a flag standing for the main window's topmost state, and the UI records that
 * flag and auto-hide's state whenever a box is shown. Commands act on the selected row, and
 * titleOfOpened opens that row's memo through an editor to read its title. Editors in the registry
 * must follow their records as deletes renumber them, and fall back to new mode once their memo is
 * gone.
 */
#include <gtest/gtest.h>

#include "MemoTestTable.h"
#include "TempDir.h"
#include "memo/AlarmClock.h"
#include "memo/MemoCommands.h"
#include "memo/MemoDialogs.h"
#include "memo/MemoEditor.h"
#include "memo/MemoPassword.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeUi.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

// Notes whether the main window was on top and allowed to hide while each box was up.
class WatchingUi : public FakeUi {
 public:
  // Set by the fixture after construction; note dereferences both, so they must be set before any
  // box is shown.
  const bool* onTop = nullptr;
  const AutoHide* autoHide = nullptr;
  std::vector<bool> onTopDuringBoxes;
  std::vector<bool> autoHideDuringBoxes;

  int messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon icon) override {
    note();
    return FakeUi::messageBox(text, title, buttons, icon);
  }
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                                      bool masked) override {
    note();
    return FakeUi::inputBox(prompt, title, initial, masked);
  }

 private:
  void note() {
    onTopDuringBoxes.push_back(*onTop);
    autoHideDuringBoxes.push_back(autoHide->enabled());
  }
};

class MemoCommandsTest : public ::testing::Test {
 protected:
  MemoCommandsTest() {
    ui.onTop = &mainOnTop;
    // Auto-hide turns the main window's on-top state through this switch, and the tests read
    // mainOnTop to see its effect.
    autoHide.setTopmostSwitch([this](bool on) { mainOnTop = on; });
    ui.autoHide = &autoHide;
    for (const char* title : {"A", "B", "C", "D"}) test::addMemo(table, title);
  }

  FakeMemoryRecordTable table{memoTableLayout()};
  WatchingUi ui;
  FakeClock clock;
  AutoHide autoHide;
  LoadedSettings settings;
  bool mainOnTop = true;
  MemoDialogs dialogs{autoHide, {}};
  test::TempDir dir;
  // A fresh file in a temporary folder, so each test starts with no password until store is
  // called.
  MemoPassword password{dir.path() / "memo-password", MemoPassword::Cost::minimum()};
  MemoEditorRegistry editors;
  MemoCommands commands{table, ui, dialogs, password, editors};

  // openMemo gives the record of the selected row, or 0 with none selected; an editor in edit mode
  // on that record supplies the title.
  std::string titleOfOpened() {
    int record = commands.openMemo();
    MemoEditor editor(table, clock, ui, dialogs, editors, MemoEditMode::Edit, record, {});
    return editor.createForm().title;
  }
};

TEST_F(MemoCommandsTest, MenuOffersOnlyAddAndPasswordWithoutASelection) {
  MemoMenuStates none = commands.menuStates();
  EXPECT_TRUE(none.add && none.passwordSettings);
  EXPECT_FALSE(none.open || none.deleteOne || none.deleteAll);
  EXPECT_EQ(commands.openMemo(), 0);

  // Rows count from 0 while records count from 1, so row 0 is record 1, memo A.
  commands.selectRow(0);
  MemoMenuStates some = commands.menuStates();
  EXPECT_TRUE(some.add && some.open && some.passwordSettings && some.deleteOne && some.deleteAll);
}

TEST_F(MemoCommandsTest, DeletingRowTwoOfFourRenumbersAndEveryRowStillOpensItsMemo) {
  commands.selectRow(1);
  ui.messageAnswers = {kAnswerOk};
  // With no password stored, only the confirmation box appears, and the answer is to remove just
  // that row from the list rather than rebuild it; the selection is cleared afterwards.
  EXPECT_EQ(commands.deleteSelected(), MemoListChange::RemoveSelectedRow);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"你确定要删除该备忘录？删除后将无法恢复！"});
  EXPECT_EQ(test::titlesOf(table), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(commands.selectedRow(), -1);

  const std::vector<std::string> expected = {"A", "C", "D"};
  // After the delete, row 1 must open record 2, which is now C, so rows and records stay in step
  // through the renumbering.
  for (int row = 0; row < 3; ++row) {
    commands.selectRow(row);
    EXPECT_EQ(titleOfOpened(), expected[static_cast<std::size_t>(row)]);
  }
}

TEST_F(MemoCommandsTest, CancelledOrRefusedDeletesChangeNothing) {
  commands.selectRow(0);
  // One cancel for each confirmation; no password is set yet, so no input box is asked.
  ui.messageAnswers = {kAnswerCancel, kAnswerCancel};
  EXPECT_EQ(commands.deleteSelected(), MemoListChange::None);
  EXPECT_EQ(commands.deleteAll(), MemoListChange::None);
  EXPECT_EQ(table.recordCount(), 4);

  ASSERT_TRUE(password.store("pw"));
  // With a password stored, each delete asks for it first: a wrong one shows 密码错误！ and a closed
  // box, given as nullopt, just stops; neither reaches the table.
  ui.inputAnswers = {"wrong", std::nullopt};
  EXPECT_EQ(commands.deleteSelected(), MemoListChange::None);
  EXPECT_EQ(commands.deleteAll(), MemoListChange::None);
  EXPECT_EQ(table.recordCount(), 4);
  EXPECT_EQ(ui.messages().back(), "密码错误！");
}

TEST_F(MemoCommandsTest, DeleteAllEmptiesTheTableBehindThePassword) {
  ASSERT_TRUE(password.store("pw"));
  commands.selectRow(2);
  ui.inputAnswers = {"pw"};
  ui.messageAnswers = {kAnswerOk};
  EXPECT_EQ(commands.deleteAll(), MemoListChange::Clear);
  EXPECT_EQ(table.recordCount(), 0);
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"你确定要删除全部备忘录？删除后将无法恢复！"});
}

TEST_F(MemoCommandsTest, AFailingTableAsksForARebuildInsteadOfRemovingTheRow) {
  commands.selectRow(0);
  // When the table refuses to delete, each command asks the caller to rebuild the list and no
  // record is lost.
  table.failDelete = true;
  EXPECT_EQ(commands.deleteSelected(), MemoListChange::Rebuild);
  EXPECT_EQ(commands.deleteAll(), MemoListChange::Rebuild);
  EXPECT_EQ(table.recordCount(), 4);
}

TEST_F(MemoCommandsTest, EveryBoxIsShownWithTheMainWindowNotOnTopAndNotHiding) {
  ASSERT_TRUE(password.store("pw"));
  commands.selectRow(0);
  ui.inputAnswers = {"pw"};
  ui.messageAnswers = {kAnswerOk};
  // Four boxes in all: the password and the confirmation for the delete, then for addMemo the
  // password input answered "nope" and the box that follows it.
  commands.deleteSelected();
  ui.inputAnswers = {"nope"};
  commands.addMemo();

  EXPECT_EQ(ui.onTopDuringBoxes, std::vector<bool>(4, false));
  EXPECT_EQ(ui.autoHideDuringBoxes, std::vector<bool>(4, false));
  EXPECT_TRUE(mainOnTop);
  EXPECT_TRUE(autoHide.enabled());

  // Once pinned, auto-hide stays off after a box instead of being switched back on.
  autoHide.setPinned(true);
  ui.inputAnswers = {"nope"};
  commands.addMemo();
  EXPECT_FALSE(autoHide.enabled()) << "a pinned window stays put after the box";
}

TEST_F(MemoCommandsTest, SelectedMemoStaysWhileAlarmsRing) {
  table.goTo(1);
  // Record 1 gets an armed alarm for 5 March 14:30 written straight into the table, while the
  // selection below is row 2, which is record 3.
  table.writeLogical(kMemoAlarmArmedField, true);
  table.writeInt(kMemoAlarmMonthField, 3);
  table.writeInt(kMemoAlarmDayField, 5);
  table.writeInt(kMemoAlarmHourField, 14);
  table.writeInt(kMemoAlarmMinuteField, 30);
  FakeSoundPlayer sound;
  AlarmClock alarm(&table, clock, ui, sound, settings, dialogs, {});

  commands.selectRow(2);
  for (int second = 0; second < 5; ++second) {
    clock.now = {2026, 3, 5, 14, 30, second};
    alarm.tick();
    // Each tick, whether or not it rings, leaves the table on record 3, so the selection still
    // opens C.
    EXPECT_EQ(table.current(), 3);
  }
  // Five ticks within one minute ring once.
  EXPECT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(titleOfOpened(), "C");
}

TEST_F(MemoCommandsTest, OpenEditorsFollowTheirRecordsThroughDeletes) {
  MemoEditor onB(table, clock, ui, dialogs, editors, MemoEditMode::Edit, 2, {});
  MemoEditor onD(table, clock, ui, dialogs, editors, MemoEditMode::Edit, 4, {});
  commands.selectRow(1);  // B
  ui.messageAnswers = {kAnswerOk};
  commands.deleteSelected();

  // Deleting record 2 renumbers D from 4 to 3, and the registered editor follows it, so its save
  // lands on D.
  EXPECT_EQ(onD.record(), 3);
  MemoEditorForm form = onD.createForm();
  EXPECT_EQ(form.title, "D");
  form.title = "D edited";
  onD.save(form);
  // With its record gone, the editor on B switches to new mode, and its save appends a new memo at
  // the end instead of overwriting one.
  EXPECT_EQ(onB.mode(), MemoEditMode::New) << "its memo is gone; a save must not overwrite another one";
  MemoEditorForm orphan;
  orphan.title = "B again";
  onB.save(orphan);
  EXPECT_EQ(test::titlesOf(table), (std::vector<std::string>{"A", "C", "D edited", "B again"}));

  ui.messageAnswers = {kAnswerOk};
  commands.deleteAll();
  // Deleting all memos also turns every open editor to new mode.
  EXPECT_EQ(onD.mode(), MemoEditMode::New);
}

}  // namespace
}  // namespace lz
