/*
 * Carries out the memo list's commands on the record table, guarding each with the memo password
 * gate and, for deletions, a confirmation box. The selected row is kept here and turned into
 * record row + 1 only when a command needs it, which also makes that record the table's current
 * one. Commands tell the caller through MemoListChange how to update the list, and deletions
 * report removed records to the editor registry.
 */
#include "memo/MemoCommands.h"

#include "memo/MemoDialogs.h"
#include "memo/MemoEditor.h"
#include "memo/MemoPassword.h"
#include "platform/RecordTable.h"
#include "platform/Ui.h"

namespace lz {

MemoCommands::MemoCommands(RecordTable& table, Ui& ui, MemoDialogs& dialogs, MemoPassword& password,
                           MemoEditorRegistry& editors)
    : m_table(table), m_ui(ui), m_dialogs(dialogs), m_password(password), m_editors(editors) {}

void MemoCommands::selectRow(int row) {
  m_selectedRow = row >= 0 ? row : -1;
  selectedRecordIsCurrent();
}

MemoMenuStates MemoCommands::menuStates() const {
  bool selected = m_selectedRow >= 0;
  // Fields in order add, open, passwordSettings, deleteOne, deleteAll: adding and password
  // settings are always on, and the other three need a selected row.
  return {true, selected, true, selected, selected};
}

bool MemoCommands::selectedRecordIsCurrent() {
  return m_selectedRow >= 0 && m_table.goTo(m_selectedRow + 1);
}

bool MemoCommands::confirm(const char* question) {
  MemoDialogs::Scope scope(m_dialogs);
  return m_ui.messageBox(question, kDefaultMessageTitle, MessageButtons::OkCancel, MessageIcon::Question) == kAnswerOk;
}

bool MemoCommands::addMemo() {
  return passMemoPasswordGate(m_ui, m_dialogs, m_password);
}

int MemoCommands::openMemo() {
  if (m_selectedRow < 0 || !passMemoPasswordGate(m_ui, m_dialogs, m_password)) return 0;
  // The gate may open boxes during which other code moves the current record, so the selected
  // record is taken again afterwards.
  return selectedRecordIsCurrent() ? m_table.current() : 0;
}

MemoListChange MemoCommands::deleteSelected() {
  if (m_selectedRow < 0 || !passMemoPasswordGate(m_ui, m_dialogs, m_password)) return MemoListChange::None;
  if (!confirm("你确定要删除该备忘录？删除后将无法恢复！")) return MemoListChange::None;
  // The boxes let timer ticks run, and an alarm scan visits other records: take the selected
  // one again right before deleting it.
  if (!selectedRecordIsCurrent()) return MemoListChange::Rebuild;
  // Kept before deleting so the editor registry hears which record went away; a failed delete or
  // purge leaves the list to be rebuilt from the table.
  int record = m_table.current();
  bool deleted = m_table.deleteCurrent() && m_table.purge();
  if (!deleted) return MemoListChange::Rebuild;
  m_editors.recordDeleted(record);
  m_selectedRow = -1;
  return MemoListChange::RemoveSelectedRow;
}

MemoListChange MemoCommands::deleteAll() {
  if (!passMemoPasswordGate(m_ui, m_dialogs, m_password)) return MemoListChange::None;
  if (!confirm("你确定要删除全部备忘录？删除后将无法恢复！")) return MemoListChange::None;
  if (!m_table.clear()) return MemoListChange::Rebuild;
  m_editors.allRecordsDeleted();
  m_selectedRow = -1;
  return MemoListChange::Clear;
}

void MemoCommands::passwordSettings() {
  runMemoPasswordSettings(m_ui, m_dialogs, m_password);
}

std::vector<MemoListRow> MemoCommands::rebuildRows() {
  m_selectedRow = -1;
  return memoListRows(m_table);
}

}  // namespace lz
