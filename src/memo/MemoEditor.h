#pragma once

#include <functional>
#include <string>
#include <vector>

#include "memo/MemoRecord.h"

namespace lz {

class Clock;
class MemoDialogs;
class MemoEditor;
class RecordTable;
class Ui;

enum class MemoEditMode { New, Edit };

// What the editor window shows. The combo boxes are given by the index of their selected
// item, -1 for none: month items "1".."12", day items "1".."dayCount", hour items "0".."23",
// minute items "0".."59".
struct MemoEditorForm {
  std::string title;
  std::string body;
  bool alarmChecked = true;  // the four boxes are enabled exactly when it is ticked
  int monthIndex = -1;
  int dayIndex = -1;
  int dayCount = 31;
  int hourIndex = -1;
  int minuteIndex = -1;
};

// Days offered for an alarm month. Alarms have no year, so February has 29; a month that
// is not 1..12 offers 31.
int alarmDaysInMonth(int month);

// The alarm the four boxes show; a box without a selection reads as 0.
MemoAlarm alarmOfForm(const MemoEditorForm& form);

// The open editors, so that deleting memos under them keeps each one on its own record.
class MemoEditorRegistry {
 public:
  // Record `record` is gone and the records after it moved up by one.
  void recordDeleted(int record);
  void allRecordsDeleted();

 private:
  friend class MemoEditor;
  std::vector<MemoEditor*> m_editors;
};

// The logic of one MemoWindow. Its mode and, in edit mode, its record belong to this editor
// alone, so several editors can be open at once.
class MemoEditor {
 public:
  struct Hooks {
    std::function<void(bool onTop)> setOwnOnTop;  // the editor window's always-on-top state
    std::function<void()> rebuildList;            // refills the memo list after a save
    // False when the memo table could not be opened at start: the program then runs on a
    // table in memory, and a save that would be lost at the end is refused.
    bool tableKept = true;
  };

  MemoEditor(RecordTable& table, Clock& clock, Ui& ui, MemoDialogs& dialogs, MemoEditorRegistry& registry,
             MemoEditMode mode, int record, Hooks hooks);
  ~MemoEditor();
  MemoEditor(const MemoEditor&) = delete;
  MemoEditor& operator=(const MemoEditor&) = delete;

  MemoEditMode mode() const { return m_mode; }
  // The record an edit-mode editor writes; 0 in new mode.
  int record() const { return m_record; }

  // The window was created.
  MemoEditorForm createForm();
  // AlarmCheck was clicked; form.alarmChecked holds its new state.
  void alarmCheckClicked(MemoEditorForm& form);
  // The month box changed; the day list follows it and keeps the chosen day where it can.
  void monthChanged(MemoEditorForm& form) const;

  enum class SaveResult { EmptyTitle, Failed, Saved };
  // "保存": writes the memo, tells the outcome in a box and rebuilds the memo list.
  SaveResult save(const MemoEditorForm& form);

 private:
  friend class MemoEditorRegistry;
  void selectAlarm(MemoEditorForm& form, const MemoAlarm& alarm) const;
  void showMessage(std::string_view text);

  RecordTable& m_table;
  Clock& m_clock;
  Ui& m_ui;
  MemoDialogs& m_dialogs;
  MemoEditorRegistry& m_registry;
  MemoEditMode m_mode;
  int m_record;
  Hooks m_hooks;
};

}  // namespace lz
