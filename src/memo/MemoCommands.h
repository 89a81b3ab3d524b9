#pragma once

#include <vector>

#include "memo/MemoRecord.h"

namespace lz {

class MemoDialogs;
class MemoEditorRegistry;
class MemoPassword;
class RecordTable;
class Ui;

// Enabled states of MemoMenu's items.
struct MemoMenuStates {
  bool add = true;
  bool open = false;
  bool passwordSettings = true;
  bool deleteOne = false;
  bool deleteAll = false;
};

// How the memo list has to follow a command.
enum class MemoListChange { None, RemoveSelectedRow, Clear, Rebuild };

// The handlers of MemoList and MemoMenu. Row i of the list shows record i + 1; every command
// acts on the record of the selected row, whatever else has moved the table's current record
// in the meantime.
class MemoCommands {
 public:
  MemoCommands(RecordTable& table, Ui& ui, MemoDialogs& dialogs, MemoPassword& password, MemoEditorRegistry& editors);

  // The list's selection changed; -1 for none.
  void selectRow(int row);
  int selectedRow() const { return m_selectedRow; }
  MemoMenuStates menuStates() const;

  // "添加备忘录(&N)": true when a new-mode editor is to open.
  bool addMemo();
  // "打开该备忘录(&O)" and a double click: the record to open an edit-mode editor on, or 0.
  int openMemo();
  // "删除该备忘录(&D)".
  MemoListChange deleteSelected();
  // "删除全部记录".
  MemoListChange deleteAll();
  // "备忘录密码设置(&S)".
  void passwordSettings();

  // Rows for *rebuild list*; the selection is gone afterwards, as the list is emptied first.
  std::vector<MemoListRow> rebuildRows();

 private:
  bool selectedRecordIsCurrent();
  bool confirm(const char* question);

  RecordTable& m_table;
  Ui& m_ui;
  MemoDialogs& m_dialogs;
  MemoPassword& m_password;
  MemoEditorRegistry& m_editors;
  int m_selectedRow = -1;
};

}  // namespace lz
