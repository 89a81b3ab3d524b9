#include "workspace/WorkspaceController.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QLayout>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/Platform.h"
#include "workspace/ItemListView.h"

namespace lz {
namespace {

QString toQt(const std::string& text) { return QString::fromStdString(text); }

// Menu captions treat "&" as a mnemonic marker; a path shown in one must keep its own.
QString escapeMnemonics(QString text) { return text.replace('&', QStringLiteral("&&")); }

}  // namespace

WorkspaceController::WorkspaceController(QWidget& mainWindow, Platform& platform, AppState& app,
                                         RecordTable& tools, WorkspaceHooks hooks, QObject* parent)
    : QObject(parent),
      m_pictures(*platform.fileIcons),
      m_workspace(platform, app, tools, m_pictures, std::move(hooks)),
      m_tabs(mainWindow.findChild<QTabWidget*>("WorkspaceTabs")),
      m_list(mainWindow.findChild<ItemListView*>("ItemList")),
      m_itemMenu(mainWindow.findChild<QMenu*>("ItemMenu")),
      m_folderTabMenu(mainWindow.findChild<QMenu*>("FolderTabMenu")) {
  Q_ASSERT_X(m_tabs && m_list && m_itemMenu, "WorkspaceController", "WorkspaceTabs, ItemList and ItemMenu are needed");
  m_workspace.onListChanged = [this] { renderList(); };
  m_workspace.onTabsChanged = [this] { syncTabs(); };
  connectTabs();
  connectList();
  connectMenu();
  syncTabs();
  renderList();
}

WorkspaceController::~WorkspaceController() {
  m_workspace.onListChanged = nullptr;
  m_workspace.onTabsChanged = nullptr;
  if (m_list) m_list->detach();  // the list data dies with the workspace
}

void WorkspaceController::populateItemMenu(QMenu& menu) {
  using namespace item_menu;
  menu.addAction(kHide);
  menu.addAction(kPin);
  menu.addAction(kQuit);
  menu.addSeparator();
  menu.addAction(kOpen);
  menu.addAction(kCopy);
  menu.addAction(kCut);
  QMenu* create = menu.addMenu(kNew);
  for (const char* item : {kNewWord, kNewExcel, kNewPowerPoint, kNewText}) create->addAction(item);
  menu.addSeparator();
  menu.addAction(kAddTool);
  menu.addAction(kAddFolder);
  menu.addSeparator();
  for (const char* item : {kPaste, kRename, kDelete, kDeleteAll}) menu.addAction(item);
  menu.addSeparator();
  menu.addAction(kIconView);
  menu.addAction(kDetailView);
  menu.addSeparator();
  menu.addAction(kOpenFolder);
}

QAction* WorkspaceController::findAction(const char* text) const {
  const QString wanted = QString::fromUtf8(text);
  for (QAction* action : m_itemMenu->actions()) {
    if (action->text() == wanted) return action;
    if (action->menu() && action->menu()->title() == wanted) return action;
  }
  return nullptr;
}

// ---- tabs ----

void WorkspaceController::connectTabs() {
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (!m_syncingTabs && index != m_workspace.currentTab()) m_workspace.setCurrentTab(index);
    placeItemList();
  });
  m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, &WorkspaceController::showTabMenu);
}

void WorkspaceController::syncTabs() {
  m_syncingTabs = true;
  const int wantedFolderTabs = static_cast<int>(m_workspace.folderTabs().size());
  // Pages between the search tab and the add-folder tab are folder tabs.
  while (m_tabs->count() - kFirstFolderTab - 1 > wantedFolderTabs) {
    QWidget* page = m_tabs->widget(m_tabs->count() - 2);
    if (m_list->parentWidget() == page) m_list->setParent(m_tabs->widget(kToolsTab));
    m_tabs->removeTab(m_tabs->count() - 2);
    page->deleteLater();
  }
  while (m_tabs->count() - kFirstFolderTab - 1 < wantedFolderTabs) {
    auto* page = new QWidget;
    page->setObjectName("FolderTabPage");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->insertTab(m_tabs->count() - 1, page, QString());
  }
  for (int i = 0; i < m_tabs->count(); ++i) {
    m_tabs->setTabText(i, toQt(m_workspace.tabCaption(i)));
    m_tabs->setTabToolTip(i, toQt(m_workspace.tabTooltip(i)));
  }
  m_tabs->setCurrentIndex(m_workspace.currentTab());
  m_syncingTabs = false;
  placeItemList();
}

void WorkspaceController::placeItemList() {
  const int current = m_tabs->currentIndex();
  const bool shown = current == kToolsTab || m_workspace.isFolderTabCurrent();
  if (!shown) return;
  QWidget* page = m_tabs->widget(current);
  if (m_list->parentWidget() != page) {
    const QRect geometry = m_list->geometry();
    if (page->layout()) {
      page->layout()->addWidget(m_list);
    } else {
      m_list->setParent(page);
      m_list->setGeometry(geometry);  // the panel's own layout places the list on fixed pages
    }
  }
  m_list->show();
}

void WorkspaceController::showTabMenu(const QPoint& tabBarPos) {
  const int index = m_tabs->tabBar()->tabAt(tabBarPos);
  if (index < 0 || !m_workspace.tabRightClicked(index) || !m_folderTabMenu) return;
  m_menuGuard = m_workspace.newDialogGuard();
  m_folderTabMenu->popup(m_tabs->tabBar()->mapToGlobal(tabBarPos));
}

// ---- the list ----

void WorkspaceController::connectList() {
  connect(m_list, &ItemListView::rowSelected, this, [this](int row) { m_workspace.selectRow(row); });
  connect(m_list, &ItemListView::doubleClicked, this, [this] { m_workspace.launchSelectedItem(); });
  connect(m_list, &ItemListView::headerClicked, this, [this](int column) { m_workspace.headerClicked(column); });
  connect(m_list, &ItemListView::rightClicked, this, &WorkspaceController::showItemMenu);
  connect(m_list, &ItemListView::leftPressed, this, [this] { m_workspace.dragPressed(); });
  connect(m_list, &ItemListView::mouseMoved, this, [this](bool leftDown, int hitRow) {
    const DragCursor cursor = m_workspace.dragMoved(leftDown, hitRow);
    m_list->currentView()->viewport()->setCursor(cursor == DragCursor::Move ? Qt::SizeAllCursor : Qt::ArrowCursor);
    renderList();
  });
  connect(m_list, &ItemListView::leftReleased, this, [this] {
    m_workspace.dragReleased();
    m_list->currentView()->viewport()->unsetCursor();
    renderList();
  });
  connect(m_list, &ItemListView::pathDropped, this,
          [this](const QString& path) { m_workspace.addDroppedPath(path.toStdString()); });
}

void WorkspaceController::renderList() {
  m_list->render(m_workspace.list());
  const bool detail = m_workspace.list().mode == ItemViewMode::Detail;
  if (QAction* icon = action(item_menu::kIconView)) icon->setEnabled(detail);
  if (QAction* details = action(item_menu::kDetailView)) details->setEnabled(!detail);
}

// ---- the item menu ----

QAction* WorkspaceController::action(const char* text) const {
  auto it = m_actions.find(text);
  return it == m_actions.end() ? nullptr : it->second.data();
}

void WorkspaceController::connectMenu() {
  using namespace item_menu;
  // Found once by their original texts: the caption of "打开项目所在目录(&A)" changes later.
  for (const char* text : {kOpen, kCopy, kCut, kNew, kAddTool, kAddFolder, kPaste, kRename, kDelete, kDeleteAll,
                           kIconView, kDetailView, kOpenFolder})
    if (QAction* found = findAction(text)) m_actions.emplace(text, found);
  auto bind = [this](const char* text, auto handler) {
    if (QAction* found = action(text)) connect(found, &QAction::triggered, this, handler);
  };
  bind(kOpen, [this] { m_workspace.launchSelectedItem(); });
  bind(kAddTool, [this] { m_workspace.addToolFromPath(); });
  bind(kAddFolder, [this] { m_workspace.addFolderTool(); });
  bind(kRename, [this] { m_workspace.renameItem(); });
  bind(kDelete, [this] { m_workspace.deleteItem(); });
  bind(kDeleteAll, [this] { m_workspace.deleteAllTools(); });
  bind(kIconView, [this] { m_workspace.showIconView(); });
  bind(kDetailView, [this] { m_workspace.showDetailView(); });
  bind(kOpenFolder, [this] { m_workspace.openContainingFolder(); });
  connect(m_itemMenu, &QMenu::aboutToHide, this, [this] { m_menuGuard.reset(); });
  if (m_folderTabMenu) connect(m_folderTabMenu, &QMenu::aboutToHide, this, [this] { m_menuGuard.reset(); });
}

void WorkspaceController::showItemMenu(const QPoint& globalPos) {
  const ItemMenuState state = m_workspace.itemMenuState();
  for (const auto& [text, enabled] : state.enabled)
    if (QAction* item = action(text.c_str())) item->setEnabled(enabled);
  if (QAction* openFolder = action(item_menu::kOpenFolder); openFolder && state.openFolderCaption)
    openFolder->setText(escapeMnemonics(toQt(*state.openFolderCaption)));
  m_menuGuard = m_workspace.newDialogGuard();
  m_itemMenu->popup(globalPos);
}

}  // namespace lz
