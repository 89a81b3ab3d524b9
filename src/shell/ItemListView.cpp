#include "shell/ItemListView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPainter>
#include <QStackedLayout>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>
#include <utility>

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

// Draws the cells of the report as the style does, with each single-line text shaped once
// and kept: the style lays out and shapes every text on every paint, which is most of the
// cost of repainting the rows after a change.
class ShapedTextDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (item.text.isEmpty() || (item.features & QStyleOptionViewItem::WrapText) ||
        (item.state & QStyle::State_Editing)) {
      style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
      return;
    }
    // Beside a picture the text takes the rest of the cell whatever it says, so the style
    // need not measure (shape) it to place it.
    const QString text = std::exchange(item.text, QString());
    const bool beside =
        item.decorationPosition == QStyleOptionViewItem::Left || item.decorationPosition == QStyleOptionViewItem::Right;
    if (!beside) item.text = text;
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);  // all but the text

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect area = textRect.adjusted(margin, 0, -margin, 0);
    if (area.width() <= 0) return;
    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active)) group = QPalette::Inactive;
    const QStaticText& shaped = shapedText(text, item, area.width());
    const QSize size = shaped.size().toSize();
    const QRect at = QStyle::alignedRect(item.direction, item.displayAlignment, size, area);
    painter->save();
    painter->setPen(
        item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(item.font);
    painter->setClipRect(area, Qt::IntersectClip);
    painter->drawStaticText(at.topLeft(), shaped);
    painter->restore();
  }

 private:
  const QStaticText& shapedText(const QString& text, const QStyleOptionViewItem& item, int width) const {
    const QString key = text + QChar(0) + QString::number(width) + QChar(0) + item.font.key();
    if (auto found = m_shaped.find(key); found != m_shaped.end()) return found.value();
    constexpr qsizetype kMaxShaped = 4096;  // several screens of cells
    if (m_shaped.size() >= kMaxShaped) m_shaped.clear();
    QStaticText shaped(item.fontMetrics.elidedText(text, item.textElideMode, width));
    shaped.setTextFormat(Qt::PlainText);
    shaped.setPerformanceHint(QStaticText::AggressiveCaching);
    shaped.prepare(QTransform(), item.font);
    return m_shaped.insert(key, shaped).value();
  }

  mutable QHash<QString, QStaticText> m_shaped;
};

}  // namespace

ItemListView::ItemListView(QWidget* parent)
    : QWidget(parent),
      m_iconView(new IconGridView(this)),
      m_detailView(new QTreeView(this)),
      m_stack(new QStackedLayout(this)),
      m_notice(new QLabel(this)) {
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
  m_detailView->setItemDelegate(new ShapedTextDelegate(m_detailView));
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

  // Over the views rather than in their place: the list's menu and drops still work on it.
  m_notice->setObjectName("ItemListNotice");
  m_notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_notice->setWordWrap(true);
  m_notice->setTextFormat(Qt::PlainText);
  m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_notice->hide();
}

void ItemListView::setNotice(const QString& text) {
  if (m_notice->text() == text && m_notice->isHidden() == text.isEmpty()) return;
  m_notice->setText(text);
  m_notice->setVisible(!text.isEmpty());
  m_notice->raise();
}

void ItemListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  constexpr int kMargin = 12;  // logical pixels
  m_notice->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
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
