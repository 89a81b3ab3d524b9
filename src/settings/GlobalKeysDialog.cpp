/*
 * Lets the user edit a private copy of the key table in a two-column list and hands the copy back
 * on OK. Record marks the selected row in m_recordingRow, and the next full chord pressed is
 * checked with keyChordProblem and stored there. Every button and every way of closing passes
 * through stopRecording, which clears the row, resets the hint and redraws the key column. The
 * recording hook hears true only when recording begins and false only when it ends.
 */
#include "settings/GlobalKeysDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "platform/Hotkeys.h"
#include "platform/Ui.h"
#include "platform/linux/QtText.h"

namespace lz {
namespace {

QString shownKey(const KeyChord& chord) {
  return chord.isOff() ? QStringLiteral("（已关闭）") : toQt(formatKeyChord(chord));
}

// Turning auto-default off keeps any of these buttons from becoming the default that Enter would
// press.
QPushButton* button(QWidget* parent, const char* id, const char* text, int x, int y, int width) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QString::fromLatin1(id));
  b->setGeometry(x, y, width, 24);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// m_keys is a copy, so Cancel discards every change, and only m_accept or keys() ever sees the
// edited table.
GlobalKeysDialog::GlobalKeysDialog(const GlobalKeyTable& keys, Ui& ui, AcceptKeys accept, QWidget* parent,
                                   std::function<void(bool)> recording)
    : QDialog(parent), m_keys(keys), m_ui(ui), m_accept(std::move(accept)), m_recordingHook(std::move(recording)) {
  setObjectName("GlobalKeysDialog");
  setWindowTitle(QStringLiteral("全局快捷键"));
  setFixedSize(320, 330);

  m_table = new QTableWidget(static_cast<int>(kGlobalKeyCount), 2, this);
  m_table->setObjectName("GlobalKeyTable");
  m_table->setGeometry(8, 8, 304, 222);
  m_table->setHorizontalHeaderLabels({QStringLiteral("功能"), QStringLiteral("快捷键")});
  m_table->verticalHeader()->hide();
  m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_table->setColumnWidth(1, 110);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const GlobalKeyInfo& info : globalKeyInfos())
    m_table->setItem(static_cast<int>(info.action), 0, new QTableWidgetItem(QString::fromUtf8(info.description)));
  m_table->selectRow(0);

  m_hint = new QLabel(QStringLiteral("选中一行，点“录制”后按下新的组合键。"), this);
  m_hint->setObjectName("GlobalKeyHint");
  m_hint->setGeometry(8, 234, 304, 20);

  m_record = button(this, "RecordKeyButton", "录制", 8, 260, 70);
  auto* off = button(this, "KeyOffButton", "关闭此键", 84, 260, 70);
  auto* defaults = button(this, "KeyDefaultsButton", "恢复默认", 160, 260, 70);
  auto* ok = button(this, "KeyOkButton", "确定", 160, 296, 70);
  auto* cancel = button(this, "KeyCancelButton", "取消", 236, 296, 70);
  connect(m_record, &QPushButton::clicked, this, &GlobalKeysDialog::startRecording);
  connect(off, &QPushButton::clicked, this, &GlobalKeysDialog::switchOff);
  connect(defaults, &QPushButton::clicked, this, &GlobalKeysDialog::restoreDefaults);
  connect(ok, &QPushButton::clicked, this, &GlobalKeysDialog::tryAccept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  showKeys();
}

GlobalKeysDialog::~GlobalKeysDialog() {
  // The keys come back even when the dialog goes without being closed.
  if (recording() && m_recordingHook) m_recordingHook(false);
}

// Stopping here covers OK, Cancel and any other close, so the hook hears false before the dialog
// hides.
void GlobalKeysDialog::done(int result) {
  stopRecording();
  QDialog::done(result);
}

// Qt's letter and digit key values equal their ASCII codes, so they pass through unchanged. F keys
// are counted from 112, which is kVkF1 in GlobalKeys. Both Return and Enter give 13, and anything
// not listed gives 0.
int GlobalKeysDialog::virtualKeyOf(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  static const std::pair<int, int> named[] = {
      {Qt::Key_Left, 37},   {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},   {Qt::Key_Space, 32},
      {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},      {Qt::Key_Home, 36},   {Qt::Key_Insert, 45},
      {Qt::Key_Delete, 46}, {Qt::Key_Tab, 9},       {Qt::Key_Backspace, 8}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},
      {Qt::Key_Pause, 19},  {Qt::Key_Print, 44}};
  for (const auto& [qt, vk] : named)
    if (qt == qtKey) return vk;
  return 0;
}

// Falls back to the first row when the table has no current row.
int GlobalKeysDialog::selectedRow() const {
  const int row = m_table->currentRow();
  return row >= 0 ? row : 0;
}

void GlobalKeysDialog::showKeys() {
  for (std::size_t i = 0; i < kGlobalKeyCount; ++i) {
    const QString text = static_cast<int>(i) == m_recordingRow ? QStringLiteral("请按键…") : shownKey(m_keys[i]);
    m_table->setItem(static_cast<int>(i), 1, new QTableWidgetItem(text));
  }
}

// Calling again while already recording moves to the newly selected row without a second true.
// setFocus sends the following presses to this dialog's keyPressEvent instead of the table.
void GlobalKeysDialog::startRecording() {
  if (!recording() && m_recordingHook) m_recordingHook(true);
  m_recordingRow = selectedRow();
  m_hint->setText(QStringLiteral("请按下新的组合键（Esc 取消）。"));
  showKeys();
  setFocus();
}

// The previous state is read before clearing the row, so the hook hears false only on a real
// transition.
void GlobalKeysDialog::stopRecording() {
  const bool was = recording();
  m_recordingRow = -1;
  if (was && m_recordingHook) m_recordingHook(false);
  m_hint->setText(QStringLiteral("选中一行，点“录制”后按下新的组合键。"));
  showKeys();
}

void GlobalKeysDialog::switchOff() {
  m_keys[static_cast<std::size_t>(selectedRow())] = KeyChord{};
  stopRecording();
}

void GlobalKeysDialog::restoreDefaults() {
  m_keys = defaultGlobalKeys();
  stopRecording();
}

// Escape is handled before the default handler, so while recording it cancels the recording
// instead of closing the dialog. Example: Ctrl+Alt+K arrives as Qt::Key_K with the Control and Alt
// modifiers and becomes {kModControl | kModAlt, 'K'}.
void GlobalKeysDialog::keyPressEvent(QKeyEvent* event) {
  if (!recording()) {
    QDialog::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    stopRecording();
    return;
  }
  // Modifiers alone wait for the key that completes the combination.
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
      key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr)
    return;
  KeyChord chord;
  chord.virtualKey = virtualKeyOf(key);
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods & Qt::ShiftModifier) chord.modifiers |= kModShift;
  if (mods & Qt::ControlModifier) chord.modifiers |= kModControl;
  if (mods & Qt::AltModifier) chord.modifiers |= kModAlt;
  if (mods & Qt::MetaModifier) chord.modifiers |= kModSuper;
  // The row is saved first because stopRecording resets m_recordingRow to -1.
  const int row = m_recordingRow;
  stopRecording();
  if (chord.virtualKey == 0) {
    m_ui.messageBox("这个键不能用作全局快捷键，请换一个（Ctrl+Alt 或 Super 加字母、数字或方向键，或 F1～F12）。");
    return;
  }
  if (std::optional<std::string> problem = keyChordProblem(chord)) {
    m_ui.messageBox(*problem);
    return;
  }
  m_keys[static_cast<std::size_t>(row)] = chord;
  showKeys();
  m_hint->setText(QStringLiteral("“%1”改为 %2，点“确定”生效。")
                      .arg(QString::fromUtf8(globalKeyInfos()[static_cast<std::size_t>(row)].description),
                           toQt(formatKeyChord(chord))));
}

// A conflict, or a callback that returns false, leaves the dialog open with the edited table. A
// dialog without a callback simply closes.
void GlobalKeysDialog::tryAccept() {
  stopRecording();
  const std::string conflicts = describeKeyConflicts(m_keys);
  if (!conflicts.empty()) {
    m_ui.messageBox(conflicts);
    return;
  }
  if (m_accept && !m_accept(m_keys)) return;
  accept();
}

}  // namespace lz
