/*
 * Wires the memo panel of the main window to the memo logic. It finds the list, menu, header
 * labels and alarm timer by object name, feeds list and menu events to MemoCommands, and turns the
 * MemoListChange each command returns into edits of the list. The alarm timer drives AlarmClock,
 * which writes the header clock through a callback and rings through a queued deferral; start must
 * run once to fill the headers and the list and to arm that timer. Editors are tracked weakly so
 * they can be restyled and deleted with the controller. Without a memo table only the header lines
 * and password settings work.
 */
#include "memo/MemoController.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QTreeWidget>

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "settings/StartupSettings.h"
#include "shell/ColourStyle.h"
#include "shell/MenuBuilder.h"
#include "shell/StylePictures.h"

namespace lz {
namespace {

// Per-item data slot holding whether the row's memo has an armed alarm, next to the marker
// picture.
constexpr int kAlarmRole = Qt::UserRole + 1;

QAction* actionOf(QMenu* menu, MenuItemId id) {
  return menu ? findMenuItem(*menu, id) : nullptr;
}

// Drawn once by alarmMarker: a filled bell outline, a clapper circle at its foot and a knob at its
// top, on a transparent 16×16 picture.
QPixmap drawAlarmMarker() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // A small golden bell with a dark outline, readable on every style colour.
  QPainterPath bell;
  bell.moveTo(3, 12);
  bell.cubicTo(4.5, 10.5, 4, 4, 8, 3.5);
  bell.cubicTo(12, 4, 11.5, 10.5, 13, 12);
  bell.closeSubpath();
  painter.setPen(QPen(QColor(0x6B, 0x4A, 0x00), 1));
  painter.setBrush(QColor(0xFF, 0xC8, 0x2E));
  painter.drawPath(bell);
  painter.drawEllipse(QRectF(6.5, 11.5, 3, 3));
  painter.drawEllipse(QRectF(7, 1.5, 2, 2));
  return picture;
}

QIcon blankMarker() {
  static const QIcon blank = [] {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    return QIcon(picture);
  }();
  return blank;
}

}  // namespace

MemoController::MemoController(QWidget& mainWindow, Platform& platform, AutoHide& autoHide,
                               const LoadedSettings& settings, RecordTable* memos, std::filesystem::path passwordFile,
                               MemoControllerHooks hooks)
    : QObject(&mainWindow),
      m_mainWindow(mainWindow),
      m_platform(platform),
      m_settings(settings),
      m_memos(memos),
      m_hooks(std::move(hooks)),
      m_password(std::move(passwordFile)),
      m_dialogs(autoHide, m_hooks.mainWindow),
      m_commands(memos ? std::make_unique<MemoCommands>(*memos, *platform.ui, m_dialogs, m_password, m_editors)
                       : nullptr),
      m_alarm(memos, *platform.clock, *platform.ui, *platform.soundPlayer, settings, m_dialogs,
              [this](const std::string& caption) {
                // m_header is looked up only in the constructor's body, and the header is left
                // alone if the window has no such label.
                if (m_header != nullptr) m_header->setText(QString::fromStdString(caption));
              }) {
  m_list = mainWindow.findChild<QTreeWidget*>("MemoList");
  m_menu = mainWindow.findChild<QMenu*>("MemoMenu");
  m_header = mainWindow.findChild<QLabel*>("HeaderLabel");
  m_header1 = mainWindow.findChild<QLabel*>("HeaderLabel1");
  m_header2 = mainWindow.findChild<QLabel*>("HeaderLabel2");
  m_alarmTimer = mainWindow.findChild<QTimer*>("AlarmTimer");
  if (m_alarmTimer == nullptr) {
    m_alarmTimer = new QTimer(&mainWindow);
    m_alarmTimer->setObjectName("AlarmTimer");
  }
  // One tick at each new minute (and at once when the wall clock jumps); the first comes a
  // second after the start, so a memo due in the minute the program starts still rings.
  m_alarmTimer->setSingleShot(true);
  // Single-shot: each tick restarts the timer itself with the time to the next minute, so a long
  // tick never queues extra ones; the 1000 ms interval serves only the first start.
  m_alarmTimer->setTimerType(Qt::PreciseTimer);
  m_alarmTimer->setInterval(1000);
  connect(m_alarmTimer, &QTimer::timeout, this, &MemoController::tick);
  // A wall-clock jump ticks at once, and that tick also re-arms the timer from the new time.
  if (platform.clock != nullptr) platform.clock->setJumpHandler([this] { tick(); });
  // Alarm boxes open on the event loop's next turn, outside the timer's handler, so the
  // timer keeps firing while they are up.
  m_alarm.setDefer(
      [this](std::function<void()> ring) { QMetaObject::invokeMethod(this, std::move(ring), Qt::QueuedConnection); });
  connectList();
  connectMenu();
}

// QPointer entries of editors already closed read as null, and deleting null does nothing.
MemoController::~MemoController() {
  // Editors use the table and the handlers owned here; none may outlive them.
  for (const auto& window : m_windows) delete window.data();
}

void MemoController::connectList() {
  if (m_list == nullptr) return;
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setIconSize(QSize(16, 16));
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  // A date or title cut short by its column shows in full as a tooltip.
  connect(m_list->header(), &QHeaderView::sectionResized, this, &MemoController::refreshCutTips);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, &MemoController::syncSelection);
  connect(m_list, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { showContextMenu(m_list->viewport()->mapToGlobal(pos)); });
  // The selection is read back first so openMemo acts on the row just double-clicked; a 0 from
  // openMemo means no selection, a refused gate or an unreachable record, and nothing opens.
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
    syncSelection();
    if (m_commands && m_commands->selectedRow() >= 0) {
      if (int record = m_commands->openMemo()) openEditor(MemoEditMode::Edit, record);
    }
  });
}

void MemoController::refreshCutTips() {
  if (m_list == nullptr) return;
  const QHeaderView* header = m_list->header();
  for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    for (int column = 0; column < m_list->columnCount(); ++column) {
      // The delegate's wish covers the row's picture, its text and the style's margins.
      const bool cut =
          m_list->sizeHintForIndex(m_list->indexFromItem(item, column)).width() > header->sectionSize(column);
      // An empty tooltip clears one set while the column was narrower.
      item->setToolTip(column, cut ? item->text(column) : QString());
    }
  }
}

void MemoController::connectMenu() {
  m_addAction = actionOf(m_menu, MenuItemId::MemoAdd);
  m_openAction = actionOf(m_menu, MenuItemId::MemoOpen);
  m_passwordAction = actionOf(m_menu, MenuItemId::MemoPassword);
  m_deleteAction = actionOf(m_menu, MenuItemId::MemoDelete);
  m_deleteAllAction = actionOf(m_menu, MenuItemId::MemoDeleteAll);
  if (m_addAction)
    connect(m_addAction, &QAction::triggered, this, [this] {
      if (m_commands && m_commands->addMemo()) openEditor(MemoEditMode::New, 0);
    });
  if (m_openAction)
    connect(m_openAction, &QAction::triggered, this, [this] {
      if (!m_commands) return;
      if (int record = m_commands->openMemo()) openEditor(MemoEditMode::Edit, record);
    });
  // Password settings go straight to the password logic, so they work even without a memo table,
  // when m_commands is null.
  if (m_passwordAction)
    connect(m_passwordAction, &QAction::triggered, this,
            [this] { runMemoPasswordSettings(*m_platform.ui, m_dialogs, m_password); });
  if (m_deleteAction) connect(m_deleteAction, &QAction::triggered, this, &MemoController::deleteSelected);
  if (m_deleteAllAction) connect(m_deleteAllAction, &QAction::triggered, this, &MemoController::deleteAll);
}

void MemoController::start() {
  if (m_header) m_header->setText(QString::fromStdString(m_alarm.startCaption()));
  if (m_header1) {
    std::vector<std::string> addresses;
    if (m_platform.systemInfo != nullptr) addresses = m_platform.systemInfo->ipv4Addresses();
    std::string boot = bootMomentText(m_platform.clock->localNow(), m_platform.clock->uptimeMs());
    m_header1->setText(QString::fromStdString(bootLine(boot, addresses)));
  }
  if (m_header2) m_header2->setText(QString::fromUtf8(kHintLine));
  // The list is filled before the timer starts; its first run comes after the 1000 ms interval set
  // in the constructor.
  rebuildList();
  m_alarmTimer->start();
}

void MemoController::rebuildList() {
  if (!m_commands || m_list == nullptr) return;
  std::vector<MemoListRow> rows = m_commands->rebuildRows();
  const QIcon marker = alarmMarker();
  const QIcon blank = blankMarker();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const MemoListRow& row : rows) {
    auto* item = new QTreeWidgetItem({QString::fromStdString(row.dateText), QString::fromStdString(row.title)});
    // Unarmed rows get a blank picture of the same size so that the dates line up.
    item->setIcon(0, row.alarmMarker ? marker : blank);
    item->setData(0, kAlarmRole, row.alarmMarker);
    items.append(item);
  }
  // Blocking the list's signals keeps clear() from calling syncSelection mid-rebuild, as
  // rebuildRows has already reset the selection to none. Updates stay off until all items and
  // tooltips are in, so the list repaints once.
  QSignalBlocker block(m_list);
  m_list->setUpdatesEnabled(false);
  m_list->clear();
  m_list->addTopLevelItems(items);
  refreshCutTips();
  m_list->setUpdatesEnabled(true);
}

void MemoController::tick() {
  m_alarm.tick();
  // The clock is read after the alarm tick, so time spent in it shortens the wait: at 10:15:42 the
  // next tick is due in (60 − 42) × 1000 + 20 = 18020 ms.
  m_alarmTimer->start(static_cast<int>(msUntilNextMinute(m_platform.clock->localNow())));
}

void MemoController::syncSelection() {
  int row = -1;
  if (m_list != nullptr) {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Single selection, so the first selected item is the only one; its top-level index is the
    // row, and no list or no selection gives -1.
    if (!selected.isEmpty()) row = m_list->indexOfTopLevelItem(selected.first());
  }
  if (m_commands) m_commands->selectRow(row);
}

void MemoController::applyMenuStates() {
  syncSelection();
  // With no memo table only password settings stay enabled.
  MemoMenuStates states = m_commands ? m_commands->menuStates() : MemoMenuStates{false, false, true, false, false};
  if (m_addAction) m_addAction->setEnabled(states.add);
  if (m_openAction) m_openAction->setEnabled(states.open);
  if (m_passwordAction) m_passwordAction->setEnabled(states.passwordSettings);
  if (m_deleteAction) m_deleteAction->setEnabled(states.deleteOne);
  if (m_deleteAllAction) m_deleteAllAction->setEnabled(states.deleteAll);
}

void MemoController::showContextMenu(const QPoint& globalPos) {
  applyMenuStates();
  if (m_menu == nullptr) return;
  // The panel must not hide under the menu; re-stacking the window for a menu would only flicker.
  MemoDialogs::Scope scope(m_dialogs, MemoDialogs::OnTop::Keep);
  m_menu->exec(globalPos);
}

void MemoController::deleteSelected() {
  if (!m_commands) return;
  syncSelection();
  // Taken before the command, which resets the selection to -1 on success, because
  // RemoveSelectedRow needs the row that was deleted.
  int row = m_commands->selectedRow();
  applyListChange(m_commands->deleteSelected(), row);
}

void MemoController::deleteAll() {
  if (m_commands) applyListChange(m_commands->deleteAll(), -1);
}

void MemoController::applyListChange(MemoListChange change, int removedRow) {
  switch (change) {
    case MemoListChange::None:
      return;
    case MemoListChange::RemoveSelectedRow:
      // takeTopLevelItem only detaches the item, so it is deleted here.
      if (m_list != nullptr) delete m_list->takeTopLevelItem(removedRow);
      break;
    case MemoListChange::Clear:
      if (m_list != nullptr) m_list->clear();
      break;
    case MemoListChange::Rebuild:
      rebuildList();
      break;
  }
  // Removing or clearing items changes the list's selection, so the commands take it over again.
  syncSelection();
}

MemoWindowStyle MemoController::editorStyle() const {
  // A style hook, when given, replaces the one built from the saved colour style and transparency.
  if (m_hooks.editorStyle) return m_hooks.editorStyle();
  ColourStyle style = colourStyle(m_settings.styleIndex);
  return {pictures::toQColor(style.background), m_settings.transparencyLevel, pictures::tabPicture(style.tabPicture),
          pictures::tabPicture(style.tabPictureHot)};
}

void MemoController::openEditor(MemoEditMode mode, int record) {
  // After a save the alarms are checked at once: a memo armed for the present minute rings
  // now, not at the next minute's tick.
  MemoEditorContext context{*m_memos,
                            *m_platform.clock,
                            *m_platform.ui,
                            m_dialogs,
                            m_editors,
                            [this] {
                              rebuildList();
                              // start(0) makes the tick run on the event loop's next turn, and
                              // that tick re-arms the timer for the next minute.
                              m_alarmTimer->start(0);
                            },
                            m_hooks.memoTableKept};
  // A new memo's editor has no owner; an opened memo's editor belongs to the main window.
  QWidget* owner = mode == MemoEditMode::Edit ? &m_mainWindow : nullptr;
  auto* window = new MemoWindow(std::move(context), mode, record, editorStyle(), owner);
  // Entries of closed editors are pruned before the new one is added, so m_windows does not keep
  // growing with closed ones.
  std::erase_if(m_windows, [](const QPointer<MemoWindow>& w) { return w.isNull(); });
  m_windows.emplace_back(window);
  window->show();
}

// Drawn on first call and shared by every row afterwards.
QIcon MemoController::alarmMarker() {
  static const QIcon marker(drawAlarmMarker());
  return marker;
}

// Editors already closed are left out.
QList<MemoWindow*> MemoController::openEditors() const {
  QList<MemoWindow*> windows;
  for (const auto& window : m_windows)
    if (!window.isNull()) windows.append(window.data());
  return windows;
}

// Each open editor gets the style editorStyle gives now.
void MemoController::restyleEditors() {
  const MemoWindowStyle style = editorStyle();
  for (MemoWindow* window : openEditors()) window->applyStyle(style);
}

}  // namespace lz
