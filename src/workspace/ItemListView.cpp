/*
 * Shows one ItemListData either as an icon grid or as a detail table, switching between the two in
 * a stacked layout, and turns mouse and drop input on the shown view into signals. ItemListModel
 * is a flat, read-only Qt model over the data pointer handed to show, with icons decoded from PNG
 * bytes and cached per picture buffer. Both views share one model and one selection model. render
 * reloads the model only when the list's revision changes and then pushes the wanted selected row.
 * An event filter on each viewport reports presses, moves, releases, double clicks, context menus
 * and dropped local files, and leaves row selection under the pointer to whoever receives the
 * signals.
 */
#include "workspace/ItemListView.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedLayout>
#include <QTreeView>

namespace lz {

// ---- model ----

void ItemListModel::show(const ItemListData* data) {
  // Resetting makes both views drop every index and re-read the row and column counts. The model
  // keeps only the pointer, so the ItemListData must stay alive until the next show or detach.
  beginResetModel();
  m_data = data;
  constexpr std::size_t kMaxCachedIcons = 4096;
  // The icon cache is keyed by picture buffer and is not tied to one list, so once it passes 4096
  // entries it is cleared as a whole rather than trimmed.
  if (m_icons.size() > kMaxCachedIcons) m_icons.clear();
  endResetModel();
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: child indices have no rows or columns, and a model without data reports none at
  // all.
  return parent.isValid() || !m_data ? 0 : static_cast<int>(m_data->rows.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_data ? 0 : static_cast<int>(m_data->columns.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
  // The row check also covers an index taken before the last reset.
  if (!m_data || !index.isValid() || index.row() >= rowCount()) return {};
  const ItemRow& row = m_data->rows[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return QString::fromStdString(row.text(static_cast<std::size_t>(index.column())));
  // Only the first column carries an icon; that is the column the icon grid shows.
  if (role == Qt::DecorationRole && index.column() == 0) return iconFor(row.picture);
  return {};
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!m_data || orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= columnCount())
    return {};
  return QString::fromStdString(m_data->columns[static_cast<std::size_t>(section)].title);
}

// Picture 0 never recurses, so a fallback from any other picture goes at most one level deep; if
// picture 0 is empty or undecodable, the result is a null icon.
QIcon ItemListModel::iconFor(int picture) const {
  const Picture& bytes = m_data->pictures.at(picture);
  if (!bytes) return picture == 0 ? QIcon() : iconFor(0);
  // Lookup is by the buffer's address, so indices sharing one buffer share one decode. A failed
  // decode is cached as a null icon, so it is not retried on every repaint.
  if (auto cached = m_icons.find(bytes.get()); cached != m_icons.end()) return cached->second.icon;
  QPixmap pixmap;
  QIcon icon;
  if (pixmap.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "PNG")) icon = QIcon(pixmap);
  m_icons.emplace(bytes.get(), CachedIcon{bytes, icon});
  // A picture that does not decode shows as the group's first picture (the folder on the tools tab).
  return icon.isNull() && picture != 0 ? iconFor(0) : icon;
}

// ---- view ----

ItemListView::ItemListView(QWidget* parent)
    : QWidget(parent),
      m_model(new ItemListModel(this)),
      m_iconView(new QListView(this)),
      m_detailView(new QTreeView(this)),
      m_stack(new QStackedLayout(this)) {
  setObjectName("ItemList");
  m_stack->setContentsMargins(0, 0, 0, 0);

  m_iconView->setObjectName("ItemListIconView");
  m_iconView->setViewMode(QListView::IconMode);
  m_iconView->setIconSize(QSize(32, 32));
  // Fixed grid cells, uniform item sizes and static movement give a grid that wraps to the width;
  // Adjust lays it out again on each resize.
  m_iconView->setGridSize(QSize(76, 64));
  m_iconView->setResizeMode(QListView::Adjust);
  m_iconView->setMovement(QListView::Static);
  m_iconView->setWordWrap(true);
  m_iconView->setUniformItemSizes(true);
  m_iconView->setModel(m_model);

  m_detailView->setObjectName("ItemListDetailView");
  m_detailView->setRootIsDecorated(false);
  m_detailView->setUniformRowHeights(true);
  m_detailView->setItemsExpandable(false);
  m_detailView->setAllColumnsShowFocus(true);
  m_detailView->setSortingEnabled(false);
  m_detailView->setModel(m_model);
  m_detailView->header()->setSectionsClickable(true);
  m_detailView->header()->setSectionsMovable(false);
  m_detailView->header()->setStretchLastSection(false);
  // Sorting is off in the view, so a header click only reaches headerClicked; any reordering has
  // to arrive as new data with a new revision.
  connect(m_detailView->header(), &QHeaderView::sectionClicked, this, &ItemListView::headerClicked);

  // One selection for both views, so switching views keeps the selected row.
  m_detailView->setSelectionModel(m_iconView->selectionModel());
  // Because the selection model is shared, this one connection covers both views. Changes made by
  // applySelection are muted by m_applyingSelection, so rowSelected reports only the others.
  connect(m_iconView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (!m_applyingSelection) emit rowSelected(current.isValid() ? current.row() : -1);
          });
  // Both views get the same single-row, read-only behaviour, and their viewport events are routed
  // through eventFilter.
  setUpView(m_iconView);
  setUpView(m_detailView);
  m_stack->addWidget(m_iconView);
  m_stack->addWidget(m_detailView);
}

void ItemListView::setUpView(QAbstractItemView* view) {
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setDragEnabled(false);  // reordering is the workspace's own gesture
  view->setContextMenuPolicy(Qt::NoContextMenu);
  view->viewport()->setAcceptDrops(true);
  view->viewport()->installEventFilter(this);
}

QAbstractItemView* ItemListView::currentView() const {
  // The stack holds only these two views, so anything other than the detail view is the icon view.
  return m_stack->currentWidget() == m_detailView ? static_cast<QAbstractItemView*>(m_detailView) : m_iconView;
}

int ItemListView::rowAt(const QPoint& viewportPos) const {
  const QModelIndex index = currentView()->indexAt(viewportPos);
  return index.isValid() ? index.row() : -1;
}

void ItemListView::render(const ItemListData& list) {
  const bool detail = list.mode == ItemViewMode::Detail;
  QAbstractItemView* wanted = detail ? static_cast<QAbstractItemView*>(m_detailView) : m_iconView;
  if (m_stack->currentWidget() != wanted) m_stack->setCurrentWidget(wanted);
  // The model is reset only on the first render after construction or detach, or for a new
  // revision. Repeated renders of unchanged data skip the reset, so anything that changes rows
  // must bump revision to be seen.
  if (!m_shownOnce || list.revision != m_shownRevision) {
    m_model->show(&list);
    applyColumns(list);
    m_shownRevision = list.revision;
    m_shownOnce = true;
  }
  // The selection is pushed on every render, including right after a reset, which clears the
  // selection model.
  applySelection(list.selected);
}

void ItemListView::detach() {
  // Clearing m_shownOnce makes the next render reload the model even when the revision has not
  // changed.
  m_model->show(nullptr);
  m_shownOnce = false;
}

void ItemListView::applyColumns(const ItemListData& list) {
  for (int c = 0; c < static_cast<int>(list.columns.size()); ++c) {
    const int width = list.columns[static_cast<std::size_t>(c)].width;
    // A width of 0 hides the column, and a negative width shows it at whatever width it had.
    // Example: widths {120, 0, -1} show column 0 at 120, hide column 1 and show column 2
    // unchanged.
    m_detailView->setColumnHidden(c, width == 0);
    if (width > 0) m_detailView->setColumnWidth(c, width);
  }
}

void ItemListView::applySelection(int row) {
  QItemSelectionModel* selection = m_iconView->selectionModel();
  const QModelIndex wanted = row >= 0 ? m_model->index(row, 0) : QModelIndex();
  // Returns early when the current row is already the wanted one and, for a real row, is selected.
  // An invalid current index reports row -1, so row -1 with nothing current also returns here.
  if (selection->currentIndex().row() == row && (row < 0 || selection->isRowSelected(row))) return;
  // The flag stays set across the change so the currentRowChanged handler does not echo this
  // selection back as rowSelected.
  m_applyingSelection = true;
  if (wanted.isValid())
    selection->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    selection->clear();
  m_applyingSelection = false;
}

bool ItemListView::eventFilter(QObject* watched, QEvent* event) {
  // Both viewports carry this filter, but only events on the shown view's viewport are handled;
  // the hidden view's events pass straight through.
  if (watched != currentView()->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int row = rowAt(mouse->position().toPoint());
      // A press on empty space leaves no row selected, whichever button it was.
      if (row < 0) currentView()->selectionModel()->clear();
      // The press is not consumed, so the view still handles it after leftPressed.
      if (mouse->button() == Qt::LeftButton) emit leftPressed();
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The left-button state comes from the application's button state; the row is -1 over empty
      // space.
      emit mouseMoved(QApplication::mouseButtons().testFlag(Qt::LeftButton), rowAt(mouse->position().toPoint()));
      return true;  // the workspace selects the row under the pointer itself
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit leftReleased();
      break;
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit doubleClicked();
      // Consumed, so the view runs none of its own double-click handling.
      return true;
    case QEvent::ContextMenu:
      // The position is global, ready for a menu popped at the pointer.
      emit rightClicked(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      // Only drags that carry URLs and come from outside the application (no source) are accepted;
      // other drags fall through to the view.
      if (drag->mimeData()->hasUrls() && drag->source() == nullptr) {
        drag->acceptProposedAction();
        return true;
      }
      break;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The drop does not check the source. Each local-file URL is reported in turn, and non-local
      // URLs are accepted but ignored.
      if (!drop->mimeData()->hasUrls()) break;
      drop->acceptProposedAction();
      const QList<QUrl> urls = drop->mimeData()->urls();
      for (const QUrl& url : urls)
        if (url.isLocalFile()) emit pathDropped(url.toLocalFile());
      return true;
    }
    default: break;
  }
  // Unhandled events, and those that only break out of the switch, continue to the view.
  return QWidget::eventFilter(watched, event);
}

}  // namespace lz
