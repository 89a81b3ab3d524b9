#include "shell/ItemListView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMimeData>
#include <QStackedLayout>
#include <QTreeView>
#include <QUrl>

namespace lz {
namespace {

// Large icons with their names below, one grid cell each, filled left to right and wrapped
// at the right edge. The list view's icon mode lays out every item one by one (a spatial
// index of all of them) after each insertion or removal; its list mode places uniform cells
// by arithmetic, so a large folder lays out in a fraction of the time. The cells are drawn
// as the icon mode draws them.
class IconGridView final : public QListView {
 public:
  using QListView::QListView;

 protected:
  void initViewItemOption(QStyleOptionViewItem* option) const override {
    QListView::initViewItemOption(option);
    option->showDecorationSelected = false;
    option->decorationPosition = QStyleOptionViewItem::Top;
    option->displayAlignment = Qt::AlignCenter;
  }
};

}  // namespace

ItemListView::ItemListView(QWidget* parent)
    : QWidget(parent),
      m_iconView(new IconGridView(this)),
      m_detailView(new QTreeView(this)),
      m_stack(new QStackedLayout(this)) {
  m_iconView->setObjectName("ItemListIconView");
  m_iconView->setViewMode(QListView::ListMode);
  m_iconView->setFlow(QListView::LeftToRight);
  m_iconView->setWrapping(true);
  m_iconView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  m_iconView->setIconSize(QSize(32, 32));
  m_iconView->setGridSize(QSize(76, 64));
  m_iconView->setResizeMode(QListView::Adjust);
  m_iconView->setMovement(QListView::Snap);
  m_iconView->setWordWrap(true);
  // Every item takes one grid cell: the view lays out a large folder without measuring and
  // shaping each name.
  m_iconView->setUniformItemSizes(true);
  m_iconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_iconView->setContextMenuPolicy(Qt::CustomContextMenu);

  m_detailView->setObjectName("ItemListDetailView");
  m_detailView->setRootIsDecorated(false);
  m_detailView->setUniformRowHeights(true);
  m_detailView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_detailView->setContextMenuPolicy(Qt::CustomContextMenu);
  m_detailView->header()->setSectionsClickable(true);
  m_detailView->header()->setStretchLastSection(false);

  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(m_iconView), static_cast<QAbstractItemView*>(m_detailView)}) {
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAcceptDrops(false);
    view->viewport()->setAcceptDrops(false);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { emit contextMenuRequested(view->viewport()->mapToGlobal(pos)); });
  }
  connect(m_detailView->header(), &QHeaderView::sectionClicked, this, &ItemListView::headerClicked);

  m_stack->setContentsMargins(0, 0, 0, 0);
  m_stack->addWidget(m_iconView);
  m_stack->addWidget(m_detailView);
  setAcceptDrops(true);
}

void ItemListView::setMode(Mode mode) {
  m_mode = mode;
  m_stack->setCurrentWidget(mode == Mode::Icon ? static_cast<QWidget*>(m_iconView) : m_detailView);
}

// A drop is always a copy (or a tools row that points at the file): the source must never
// take the drop for a move and delete its file.
void ItemListView::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void ItemListView::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasUrls() || !(event->possibleActions() & Qt::CopyAction)) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void ItemListView::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty() || !(event->possibleActions() & Qt::CopyAction)) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  emit pathsDropped(paths);
}

}  // namespace lz
