/*
 * Presents the workspace's ItemListData to Qt's icon and detail views through one table model, and
 * turns mouse input on those views into signals that the workspace acts on. The model keeps only a
 * pointer to the data and a row count of its own. render() resets the model when the data's
 * revision differs from the one last shown, and renderEdit() reports appended, removed or changed
 * rows when the revision is unchanged. Both views share one selection model, and a selection set
 * from the data is not echoed back as rowSelected.
 */
#include "workspace/ItemListBinding.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeView>

#include "drawing/PngCodec.h"
#include "drawing/QtImageConvert.h"
#include "platform/FileUri.h"
#include "shell/ItemListView.h"

namespace lz {

// ---- model ----

void ItemListModel::show(const ItemListData* data) {
  // The reset makes both views drop every index and ask again for counts, so they never read rows
  // of the old data by position.
  beginResetModel();
  m_data = data;
  m_rowCount = data ? static_cast<int>(data->rows.size()) : 0;
  constexpr std::size_t kMaxCachedIcons = 4096;
  // Each entry keeps its picture alive, so the cache is emptied whole once it passes 4096 entries
  // rather than holding every picture ever shown.
  if (m_icons.size() > kMaxCachedIcons) m_icons.clear();
  endResetModel();
}

void ItemListModel::edit(const ListEdit& edit) {
  // With no data shown there are no rows to move, and a zero or negative count would give the
  // begin calls a last row before the first.
  if (!m_data || edit.count <= 0) return;
  // For example, row 5 with count 3 covers rows 5 to 7.
  const int last = edit.row + edit.count - 1;
  switch (edit.kind) {
    case ListEdit::Kind::Appended:
      beginInsertRows({}, edit.row, last);
      // The data already holds the new rows; m_rowCount moves between begin and end, so the views
      // learn the new count only when they are told of the change.
      m_rowCount += edit.count;
      endInsertRows();
      break;
    case ListEdit::Kind::Removed:
      beginRemoveRows({}, edit.row, last);
      m_rowCount -= edit.count;
      endRemoveRows();
      break;
    case ListEdit::Kind::Changed:
      // std::max keeps the last column at 0 for a list with no columns, where index() then gives
      // an invalid index.
      emit dataChanged(index(edit.row, 0), index(last, std::max(0, columnCount() - 1)));
      break;
  }
}

QModelIndex ItemListModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || !m_data || row < 0 || row >= m_rowCount || column < 0 ||
      column >= static_cast<int>(m_data->columns.size()))
    return {};
  return createIndex(row, column);
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // No editable or drag flags are set, so the views never start editing or dragging on their own.
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_data ? 0 : m_rowCount;
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_data ? 0 : static_cast<int>(m_data->columns.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  // The data may already hold fewer rows than the views know of while a removal is told.
  if (!m_data || !index.isValid() || index.row() >= rowCount() || index.row() >= static_cast<int>(m_data->rows.size()))
    return {};
  const ItemRow& row = m_data->rows[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    // A view asking for a detail text of a pending row completes that row first, so details are
    // looked up only for rows that are drawn; column 0 needs no completion.
    if (row.detailsPending && index.column() > 0 && m_completeRow) m_completeRow(index.row());
    // Rows keep a file's name as its bytes; a name that is no UTF-8 is shown decoded.
    return QString::fromStdString(readableFileName(row.text(static_cast<std::size_t>(index.column()))));
  }
  // Only column 0 carries a picture; every other column and role gets an empty QVariant.
  if (role == Qt::DecorationRole && index.column() == 0) return iconFor(row.picture);
  return {};
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!m_data || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
    return {};
  return QString::fromStdString(m_data->columns[static_cast<std::size_t>(section)].title);
}

QIcon ItemListModel::iconFor(int picture) const {
  // at() gives a null Picture for an index outside the group, which then takes the same path as a
  // missing picture.
  const Picture& bytes = m_data->pictures.at(picture);
  // A missing picture shows picture 0, and a missing picture 0 shows nothing, which ends the
  // recursion.
  if (!bytes) return picture == 0 ? QIcon() : iconFor(0);
  // The key is the address of the byte vector, so all rows sharing one Picture hit one entry and
  // it is decoded once.
  if (auto cached = m_icons.find(bytes.get()); cached != m_icons.end()) return cached->second.icon;
  QPixmap pixmap;
  QIcon icon;
  // Our own pictures are PNG: decoded directly, as asking Qt would load every image plugin it
  // has. Anything else goes to Qt's readers.
  if (const auto decoded = decodePng(*bytes))
    icon = QIcon(QPixmap::fromImage(toQImage(*decoded)));
  else if (pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size())))
    icon = QIcon(pixmap);
  // A failed decode is cached too, as a null icon, so it is not retried on every repaint.
  m_icons.emplace(bytes.get(), CachedIcon{bytes, icon});
  // A picture that does not decode shows as the group's first picture (the folder on the tools tab).
  return icon.isNull() && picture != 0 ? iconFor(0) : icon;
}

// ---- binding ----

ItemListBinding::ItemListBinding(ItemListView& list, QObject* parent)
    : QObject(parent), m_list(&list), m_model(new ItemListModel(this)) {
  QListView* icons = list.iconView();
  QTreeView* details = list.detailView();
  icons->setModel(m_model);
  details->setModel(m_model);
  // One selection for both views, so switching views keeps the selected row.
  details->setSelectionModel(icons->selectionModel());
  icons->setMovement(QListView::Static);
  details->setItemsExpandable(false);
  details->setAllColumnsShowFocus(true);
  details->setSortingEnabled(false);              // the workspace sorts; this also makes the header unclickable...
  details->header()->setSectionsClickable(true);  // ...so clicks are switched back on for it
  details->header()->setSectionsMovable(false);
  // Because the selection model is shared, a change in either view reports the row; a cleared
  // current index reports -1.
  connect(icons->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    if (!m_applyingSelection) emit rowSelected(current.isValid() ? current.row() : -1);
  });
  connect(&list, &ItemListView::headerClicked, this, &ItemListBinding::headerClicked);
  connect(&list, &ItemListView::contextMenuRequested, this, &ItemListBinding::rightClicked);
  // A drop of several paths is reported as one signal per path, in the order they came.
  connect(&list, &ItemListView::pathsDropped, this, [this](const QStringList& paths) {
    for (const QString& path : paths) emit pathDropped(path);
  });
  setUpView(icons);
  setUpView(details);
}

ItemListBinding::~ItemListBinding() {
  detach();
}

void ItemListBinding::setUpView(QAbstractItemView* view) {
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setDragEnabled(false);  // reordering is the workspace's own gesture
  // The filter sits on each viewport, where mouse events arrive; eventFilter acts only on events
  // from the current view.
  view->viewport()->installEventFilter(this);
}

QAbstractItemView* ItemListBinding::currentView() const {
  if (m_list->mode() == ItemListView::Mode::Detail) return m_list->detailView();
  return m_list->iconView();
}

int ItemListBinding::rowAt(const QPoint& viewportPos) const {
  const QModelIndex index = currentView()->indexAt(viewportPos);
  return index.isValid() ? index.row() : -1;
}

void ItemListBinding::render(const ItemListData& list) {
  if (!m_list) return;
  // The mode is switched only when it differs from the data's mode.
  const auto mode = list.mode == ItemViewMode::Detail ? ItemListView::Mode::Detail : ItemListView::Mode::Icon;
  if (m_list->mode() != mode) m_list->setMode(mode);
  // When the revision is unchanged, the model is not reset and only the selection is applied.
  if (!m_shownOnce || list.revision != m_shownRevision) {
    m_model->show(&list);
    applyColumns(list);
    m_list->setNotice(QString::fromStdString(list.notice));
    m_shownRevision = list.revision;
    m_shownOnce = true;
  }
  applySelection(list.selected);
}

void ItemListBinding::renderEdit(const ItemListData& list, const ListEdit& edit) {
  if (!m_list) return;
  if (!m_shownOnce || list.revision != m_shownRevision) {
    render(list);  // the views never saw this list: show it whole
    return;
  }
  // The model already points at this list, so only the edited rows are announced.
  m_model->edit(edit);
  applySelection(list.selected);
}

void ItemListBinding::detach() {
  m_model->show(nullptr);
  // The completer goes too, as it would complete rows of data that is going away.
  m_model->setRowCompleter(nullptr);
  // This makes the next render() reset the model even if the revision matches the one shown
  // before.
  m_shownOnce = false;
}

void ItemListBinding::applyColumns(const ItemListData& list) {
  QTreeView* details = m_list->detailView();
  for (int c = 0; c < static_cast<int>(list.columns.size()); ++c) {
    const int width = list.columns[static_cast<std::size_t>(c)].width;
    // A width of 0 hides the column, and a negative width leaves it shown at its current width.
    details->setColumnHidden(c, width == 0);
    if (width > 0) details->setColumnWidth(c, width);
  }
}

void ItemListBinding::applySelection(int row) {
  QItemSelectionModel* selection = m_list->iconView()->selectionModel();
  const QModelIndex wanted = row >= 0 ? m_model->index(row, 0) : QModelIndex();
  // Nothing is done when the current row already matches, so repeated renders do not disturb the
  // views; for example row -1 with no current index, or a current row that is also selected.
  if (selection->currentIndex().row() == row && (row < 0 || selection->isRowSelected(row))) return;
  // While the flag is set, the currentRowChanged handler skips rowSelected, so a selection that
  // comes from the data is not reported back as the user's choice.
  m_applyingSelection = true;
  if (wanted.isValid())
    selection->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    selection->clear();
  m_applyingSelection = false;
}

bool ItemListBinding::eventFilter(QObject* watched, QEvent* event) {
  // Events on the other view's viewport, and any events after the list widget is gone, pass on
  // untouched.
  if (!m_list || watched != currentView()->viewport()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A press on empty space leaves no row selected, whichever button it was.
      if (rowAt(mouse->position().toPoint()) < 0) currentView()->selectionModel()->clear();
      // The press is not consumed, so the view still handles it as well.
      if (mouse->button() == Qt::LeftButton) emit leftPressed();
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      emit mouseMoved(QApplication::mouseButtons().testFlag(Qt::LeftButton), rowAt(mouse->position().toPoint()));
      return true;  // the workspace selects the row under the pointer itself
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit leftReleased();
      break;
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit doubleClicked();
      // The double click is consumed, so the view's own double-click handling never runs; this
      // holds on empty space as well as on rows.
      return true;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lz
