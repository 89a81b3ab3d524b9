#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <functional>

#include "memo/MemoEditor.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lz {

// The current colour style as the editor takes it from the main window.
struct MemoWindowStyle {
  QColor background;          // the main window's background colour
  int transparencyLevel = 0;  // 0..5: opacity (255 − 30 × level) / 255
  QPixmap saveNormal;         // style picture s of the tab pictures
  QPixmap saveHot;            // style picture s + 1
};

// What every editor shares with the memo list.
struct MemoEditorContext {
  RecordTable& table;
  Clock& clock;
  Ui& ui;
  MemoDialogs& dialogs;
  MemoEditorRegistry& registry;
  std::function<void()> rebuildList;
  bool tableKept = true;  // see MemoEditor::Hooks
};

// MemoWindow ("备忘录："): edits one memo. Modeless; it stays open after a save and saves
// nothing when closed.
class MemoWindow : public QWidget {
  Q_OBJECT
 public:
  MemoWindow(MemoEditorContext context, MemoEditMode mode, int record, const MemoWindowStyle& style, QWidget* owner);

  MemoEditor& editor() { return m_editor; }
  // Colours, transparency and save-button pictures of the current style.
  void applyStyle(const MemoWindowStyle& style);

 private:
  void buildControls();
  void showForm(const MemoEditorForm& form);
  MemoEditorForm readForm() const;
  void fillDayCombo(int dayCount, int dayIndex);
  void limitTitle(const QString& edited);
  void setOnTop(bool onTop);

  MemoEditor m_editor;
  QLineEdit* m_title = nullptr;
  QPlainTextEdit* m_body = nullptr;
  QGroupBox* m_alarmGroup = nullptr;
  QCheckBox* m_alarmCheck = nullptr;
  QComboBox* m_month = nullptr;
  QComboBox* m_day = nullptr;
  QComboBox* m_hour = nullptr;
  QComboBox* m_minute = nullptr;
  QPushButton* m_save = nullptr;
  QString m_titleNow;
  QString m_titleBeforeEdit;
};

}  // namespace lz
