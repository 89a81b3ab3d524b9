/*
 * Holds the logic of one memo editor window, apart from its widgets. Combo indexes and alarm
 * values are converted by the helpers below: -1 means no selection and reads back as 0. The window
 * calls createForm once, alarmCheckClicked and monthChanged as the user acts, and save when asked;
 * save writes through saveMemo and then calls the rebuildList hook. Every editor puts itself in
 * the registry when built and removes itself when destroyed, so deleting records can renumber or
 * detach the editors that are open.
 */
#include "memo/MemoEditor.h"

#include <algorithm>

#include "memo/MemoDialogs.h"
#include "platform/Clock.h"
#include "platform/RecordTable.h"
#include "platform/Ui.h"

namespace lz {
namespace {

// Index rule of the boxes: month and day items start at 1, hour and minute items at 0.
int indexFromOne(int value, int count) {
  // A value outside the range gives -1, no selection; for example month 3 gives index 2 and month
  // 13 gives -1.
  return value >= 1 && value <= count ? value - 1 : -1;
}
int indexFromZero(int value, int count) {
  return value >= 0 && value < count ? value : -1;
}
// Index -1 reads as 0, so a box with no selection saves as alarm value 0.
int valueFromOne(int index) {
  return index >= 0 ? index + 1 : 0;
}
int valueFromZero(int index) {
  return index >= 0 ? index : 0;
}

}  // namespace

int alarmDaysInMonth(int month) {
  // Any month outside 1..12, including the 0 of an unselected month box, offers 31 days.
  static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

// For example month index 2, day index 4, hour index 14 and minute index 7 give the alarm 3/5
// 14:07.
MemoAlarm alarmOfForm(const MemoEditorForm& form) {
  return {valueFromOne(form.monthIndex), valueFromOne(form.dayIndex), valueFromZero(form.hourIndex),
          valueFromZero(form.minuteIndex)};
}

// Editors in New mode are skipped. Deleting record 3 with edit editors on 2, 3 and 5 leaves 2 as
// it is, turns 3 into a new memo and moves 5 to 4.
void MemoEditorRegistry::recordDeleted(int record) {
  for (MemoEditor* editor : m_editors) {
    if (editor->m_mode != MemoEditMode::Edit) continue;
    if (editor->m_record == record) {
      // Its memo is gone: a save keeps the text as a new memo instead of overwriting the
      // memo that moved into this number.
      editor->m_mode = MemoEditMode::New;
      editor->m_record = 0;
    } else if (editor->m_record > record) {
      --editor->m_record;
    }
  }
}

// Every editor, whatever its mode, becomes a New editor, so its next save appends a record.
void MemoEditorRegistry::allRecordsDeleted() {
  for (MemoEditor* editor : m_editors) {
    editor->m_mode = MemoEditMode::New;
    editor->m_record = 0;
  }
}

MemoEditor::MemoEditor(RecordTable& table, Clock& clock, Ui& ui, MemoDialogs& dialogs, MemoEditorRegistry& registry,
                       MemoEditMode mode, int record, Hooks hooks)
    : m_table(table),
      m_clock(clock),
      m_ui(ui),
      m_dialogs(dialogs),
      m_registry(registry),
      m_mode(mode),
      m_record(mode == MemoEditMode::Edit ? record : 0),
      m_hooks(std::move(hooks)) {
  // The registry keeps raw pointers, so it must outlive every editor that registers here.
  m_registry.m_editors.push_back(this);
}

MemoEditor::~MemoEditor() {
  std::erase(m_registry.m_editors, this);
}

MemoEditorForm MemoEditor::createForm() {
  // The clock is read once, so that the day count and the preset alarm come from the same moment.
  DateTime now = m_clock.localNow();
  MemoEditorForm form;
  form.dayCount = alarmDaysInMonth(now.month);
  form.dayIndex = 0;
  form.minuteIndex = 0;
  // A new memo starts with its alarm set to the present minute.
  if (m_mode == MemoEditMode::New) {
    selectAlarm(form, {now.month, now.day, now.hour, now.minute});
    return form;
  }
  // Restores the table's current record after goTo, so opening an editor does not change which
  // record is current.
  CurrentRecordKeeper keeper(m_table);
  if (!m_table.goTo(m_record)) return form;
  MemoRecord memo = readCurrentMemo(m_table);
  form.title = memo.title;
  form.body = memo.body;
  // A memo with no alarm leaves the boxes at the defaults above and unticks the check box.
  if (memo.alarmArmed)
    selectAlarm(form, memo.alarm);
  else
    form.alarmChecked = false;
  return form;
}

void MemoEditor::alarmCheckClicked(MemoEditorForm& form) {
  // Unticking leaves the boxes as they are; ticking resets them to the present minute.
  if (!form.alarmChecked) return;
  DateTime now = m_clock.localNow();
  selectAlarm(form, {now.month, now.day, now.hour, now.minute});
}

void MemoEditor::monthChanged(MemoEditorForm& form) const {
  // For example March with day 31 (index 30), switched to February, gets 29 days and index 28,
  // which is day 29; with no month selected the list has 31 days.
  form.dayCount = alarmDaysInMonth(valueFromOne(form.monthIndex));
  form.dayIndex = std::min(form.dayIndex, form.dayCount - 1);
}

void MemoEditor::selectAlarm(MemoEditorForm& form, const MemoAlarm& alarm) const {
  form.monthIndex = indexFromOne(alarm.month, 12);
  form.dayCount = alarmDaysInMonth(alarm.month);
  // A stored day the month cannot have is shown as the nearest one the month has, so a
  // re-save never writes day 0, which would never ring.
  form.dayIndex = std::clamp(alarm.day, 1, form.dayCount) - 1;
  form.hourIndex = indexFromZero(alarm.hour, 24);
  form.minuteIndex = indexFromZero(alarm.minute, 60);
}

MemoEditor::SaveResult MemoEditor::save(const MemoEditorForm& form) {
  // The title is checked before the table, and neither check writes anything.
  if (form.title.empty()) {
    showMessage("标题不能为空！");
    return SaveResult::EmptyTitle;
  }
  if (!m_hooks.tableKept) {
    // The text stays in the window, where the user can still copy it.
    showMessage("保存失败！");
    return SaveResult::Failed;
  }
  MemoRecord memo;
  memo.title = form.title;
  memo.body = form.body;
  memo.savedAt = m_clock.localNow();
  memo.alarmArmed = form.alarmChecked;
  // Filled in even when unticked; saveMemo writes the four numbers only when the alarm is armed.
  memo.alarm = alarmOfForm(form);
  bool saved = false;
  {
    // The inner scope puts the current record back before the message box and the list rebuild
    // run.
    CurrentRecordKeeper keeper(m_table);
    // m_record is 0 in New mode, so the save appends a record.
    saved = saveMemo(m_table, m_record, memo);
  }
  showMessage(saved ? "保存成功！" : "保存失败！");
  // The list is rebuilt after a failed save as well.
  if (m_hooks.rebuildList) m_hooks.rebuildList();
  return saved ? SaveResult::Saved : SaveResult::Failed;
}

void MemoEditor::showMessage(std::string_view text) {
  MemoDialogs::Scope scope(m_dialogs);
  // The editor window stops staying on top while the box is shown, so the box cannot sit under it;
  // the scope holds the auto-hide for as long as the box is open.
  if (m_hooks.setOwnOnTop) m_hooks.setOwnOnTop(false);
  m_ui.messageBox(text);
  if (m_hooks.setOwnOnTop) m_hooks.setOwnOnTop(true);
}

}  // namespace lz
