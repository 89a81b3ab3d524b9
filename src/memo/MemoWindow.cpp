/*
 * Shows one memo editor as a Qt window with fixed geometry, and keeps the editing logic in the
 * MemoEditor it owns. State passes through MemoEditorForm: readForm takes a snapshot of the
 * widgets, the editor changes the form, and showForm and fillDayCombo write it back. The window
 * deletes itself when closed, which destroys its editor and removes it from the registry. While
 * the user types, the title is kept within the byte width of its field.
 */
#include "memo/MemoWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/TextCodec.h"
#include "platform/linux/QtText.h"
#include "platform/linux/WindowStacking.h"
#include "shell/ColourStyle.h"
#include "shell/PictureButton.h"

namespace lz {
namespace {

QComboBox* numberCombo(QWidget* parent, const char* name, int first, int last, int x, int y) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  for (int n = first; n <= last; ++n) combo->addItem(QString::number(n));
  // Coordinates are in the parent's pixels; the window has a fixed size and no layout.
  combo->setGeometry(x, y, 39, 20);
  // Two digits have to fit beside the arrow in 39 pixels.
  combo->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; } QComboBox::drop-down { width: 13px; }"));
  return combo;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int width = 0, int height = 0) {
  // With a width the label takes that size; without one it fits its text.
  auto* l = new QLabel(text, parent);
  l->move(x, y);
  if (width > 0)
    l->resize(width, height);
  else
    l->adjustSize();
  return l;
}

}  // namespace

MemoWindow::MemoWindow(MemoEditorContext context, MemoEditMode mode, int record, const MemoWindowStyle& style,
                       QWidget* owner)
    : QWidget(owner, Qt::Window),
      m_editor(context.table, context.clock, context.ui, context.dialogs, context.registry, mode, record,
               {[this](bool onTop) { setOnTop(onTop); }, std::move(context.rebuildList), context.tableKept}) {
  setObjectName("MemoWindow");
  setWindowTitle(QStringLiteral("备忘录："));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(358, 252);
  buildControls();
  applyStyle(style);
  // The controls must exist before the first form is shown. The signals are connected only
  // afterwards, so filling them in does not run the handlers below.
  showForm(m_editor.createForm());

  connect(m_title, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_titleBeforeEdit = std::exchange(m_titleNow, text); });
  connect(m_title, &QLineEdit::textEdited, this, &MemoWindow::limitTitle);
  connect(m_alarmCheck, &QCheckBox::clicked, this, [this] {
    MemoEditorForm form = readForm();
    m_editor.alarmCheckClicked(form);
    showForm(form);
  });
  // A month change refills only the day list; the other boxes stay as they are.
  connect(m_month, &QComboBox::currentIndexChanged, this, [this] {
    MemoEditorForm form = readForm();
    m_editor.monthChanged(form);
    fillDayCombo(form.dayCount, form.dayIndex);
  });
  // The result is not used here, because the editor reports the outcome in its own message box.
  connect(m_save, &QPushButton::clicked, this, [this] { m_editor.save(readForm()); });
}

void MemoWindow::buildControls() {
  // The group box goes first so that the alarm controls, laid out in window coordinates on
  // top of it, stay above it.
  m_alarmGroup = new QGroupBox(QStringLiteral("闹铃时间："), this);
  m_alarmGroup->setObjectName("AlarmGroupBox");
  m_alarmGroup->setGeometry(4, 52, 84, 166);

  label(this, QStringLiteral("备忘录标题："), 14, 6, 69, 24);
  m_title = new QLineEdit(this);
  m_title->setObjectName("MemoTitleEdit");
  m_title->setGeometry(93, 7, 254, 20);
  label(this, QStringLiteral("备忘录正文："), 14, 29, 69, 24);
  m_body = new QPlainTextEdit(this);
  m_body->setObjectName("MemoBodyEdit");
  m_body->setGeometry(94, 34, 254, 184);

  m_alarmCheck = new QCheckBox(QStringLiteral("闹铃提醒"), this);
  m_alarmCheck->setObjectName("AlarmCheck");
  m_alarmCheck->setGeometry(13, 69, 68, 16);
  m_alarmCheck->setChecked(true);
  m_month = numberCombo(this, "AlarmMonthCombo", 1, 12, 16, 88);
  label(this, QStringLiteral("月"), 59, 90);
  m_day = numberCombo(this, "AlarmDayCombo", 1, 31, 16, 111);
  label(this, QStringLiteral("日"), 59, 114);
  m_hour = numberCombo(this, "AlarmHourCombo", 0, 23, 16, 134);
  label(this, QStringLiteral("时"), 59, 137);
  m_minute = numberCombo(this, "AlarmMinuteCombo", 0, 59, 16, 157);
  label(this, QStringLiteral("分"), 59, 160);

  auto* save = new PictureButton(QStringLiteral("保存"), this);
  save->setObjectName("MemoSaveButton");
  save->setGeometry(18, 185, 54, 24);
  m_save = save;
}

void MemoWindow::applyStyle(const MemoWindowStyle& style) {
  if (style.background.isValid()) {
    // Without a valid colour the widgets keep their default palette; the Button role covers the
    // check box and the save button.
    for (QWidget* widget : std::initializer_list<QWidget*>{this, m_alarmCheck, m_alarmGroup, m_save}) {
      QPalette palette = widget->palette();
      palette.setColor(QPalette::Window, style.background);
      palette.setColor(QPalette::Button, style.background);
      widget->setPalette(palette);
      widget->setAutoFillBackground(true);
    }
  }
  setWindowOpacity(windowOpacityForStep(style.transparencyLevel));
  // buildControls always creates m_save as a PictureButton, so this cast holds.
  static_cast<PictureButton*>(m_save)->setPictures(style.saveNormal, style.saveHot);
}

void MemoWindow::showForm(const MemoEditorForm& form) {
  // Blocked so that setting the month index does not run the month handler on a form that is only
  // half shown.
  QSignalBlocker blockMonth(m_month);
  QString title = toQt(form.title);
  // Setting text only when it differs leaves the line the user is editing, and its cursor, alone
  // when the alarm controls refresh the form.
  if (m_title->text() != title) m_title->setText(title);
  // Stored bodies may use CRLF while the editor returns bare newlines, so both are compared in the
  // editor's form.
  QString body = toQt(form.body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (m_body->toPlainText() != body) m_body->setPlainText(body);
  m_alarmCheck->setChecked(form.alarmChecked);
  m_month->setCurrentIndex(form.monthIndex);
  fillDayCombo(form.dayCount, form.dayIndex);
  m_hour->setCurrentIndex(form.hourIndex);
  m_minute->setCurrentIndex(form.minuteIndex);
  for (QComboBox* box : {m_month, m_day, m_hour, m_minute}) box->setEnabled(form.alarmChecked);
}

MemoEditorForm MemoWindow::readForm() const {
  MemoEditorForm form;
  form.title = m_title->text().toStdString();
  form.body = m_body->toPlainText().toStdString();
  form.alarmChecked = m_alarmCheck->isChecked();
  form.monthIndex = m_month->currentIndex();
  form.dayIndex = m_day->currentIndex();
  // The editor reads the current length of the day list from here.
  form.dayCount = m_day->count();
  form.hourIndex = m_hour->currentIndex();
  form.minuteIndex = m_minute->currentIndex();
  return form;
}

void MemoWindow::fillDayCombo(int dayCount, int dayIndex) {
  // Items are removed or added at the end only; going from 31 days to 29 removes "31" and "30"
  // without touching the others.
  QSignalBlocker block(m_day);
  while (m_day->count() > dayCount) m_day->removeItem(m_day->count() - 1);
  while (m_day->count() < dayCount) m_day->addItem(QString::number(m_day->count() + 1));
  m_day->setCurrentIndex(dayIndex);
}

// Keeps the title within the 50 bytes of its field while typing: what does not fit is cut
// from the text just typed or pasted, never from what was there before.
void MemoWindow::limitTitle(const QString& edited) {
  if (gb18030Length(edited.toStdString()) <= kMemoTitleBytes) return;
  // Qt announces an edit before or after the change itself depending on the version.
  const QString before = m_titleNow == edited ? m_titleBeforeEdit : m_titleNow;
  qsizetype prefix = 0;
  while (prefix < edited.size() && prefix < before.size() && edited[prefix] == before[prefix]) ++prefix;
  qsizetype suffix = 0;
  // The suffix is limited to what remains after the prefix, so the two never overlap.
  while (suffix < edited.size() - prefix && suffix < before.size() - prefix &&
         edited[edited.size() - 1 - suffix] == before[before.size() - 1 - suffix])
    ++suffix;
  QString kept = before.left(prefix) + before.right(suffix);
  std::size_t used = gb18030Length(kept.toStdString());
  // The room is 0 when the old text alone already fills the 50 bytes.
  std::size_t room = used < kMemoTitleBytes ? kMemoTitleBytes - used : 0;
  QString inserted = toQt(cutToByteWidth(edited.mid(prefix, edited.size() - prefix - suffix).toStdString(), room));
  QString limited = edited.left(prefix) + inserted + edited.right(suffix);
  // setText emits textChanged but not textEdited, so this does not call limitTitle again.
  m_title->setText(limited);
  // The cursor goes just after the part of the insertion that was kept.
  m_title->setCursorPosition(static_cast<int>(prefix + inserted.size()));
}

void MemoWindow::setOnTop(bool onTop) {
  setStaysOnTop(*this, onTop);
}

}  // namespace lz
