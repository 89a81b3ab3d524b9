#include "workspace/WorkspaceController.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include "platform/Platform.h"
#include "shell/ItemListView.h"
#include "workspace/ItemListBinding.h"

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
      m_binding(new ItemListBinding(*mainWindow.findChild<ItemListView*>("ItemList"), this)),
      m_itemMenu(mainWindow.findChild<QMenu*>("ItemMenu")),
      m_folderTabMenu(mainWindow.findChild<QMenu*>("FolderTabMenu")) {
  Q_ASSERT_X(m_tabs && m_itemMenu, "WorkspaceController", "WorkspaceTabs, ItemList and ItemMenu are needed");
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
  m_binding->detach();  // the list data dies with the workspace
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
  });
  m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, &WorkspaceController::showTabMenu);
}

void WorkspaceController::syncTabs() {
  m_syncingTabs = true;
  const int wantedFolderTabs = static_cast<int>(m_workspace.folderTabs().size());
  const int shownFolderTabs = m_tabs->count() - kFirstFolderTab - 1;
  // Tabs between the search tab and the add-folder tab are folder tabs.
  for (int extra = shownFolderTabs; extra > wantedFolderTabs; --extra) {
    QWidget* page = m_tabs->widget(m_tabs->count() - 2);
    m_tabs->removeTab(m_tabs->count() - 2);
    page->deleteLater();
  }
  for (int missing = shownFolderTabs; missing < wantedFolderTabs; ++missing) {
    auto* page = new QWidget;
    page->setObjectName("FolderTabPage");
    m_tabs->insertTab(m_tabs->count() - 1, page, QString());
  }
  for (int i = 0; i < m_tabs->count(); ++i) {
    m_tabs->setTabText(i, toQt(m_workspace.tabCaption(i)));
    m_tabs->setTabToolTip(i, toQt(m_workspace.tabTooltip(i)));
  }
  m_tabs->setCurrentIndex(m_workspace.currentTab());
  m_syncingTabs = false;
  if (shownFolderTabs != wantedFolderTabs) emit folderTabsChanged();
}

void WorkspaceController::showTabMenu(const QPoint& tabBarPos) {
  const int index = m_tabs->tabBar()->tabAt(tabBarPos);
  if (index < 0 || !m_workspace.tabRightClicked(index) || !m_folderTabMenu) return;
  m_menuGuard = m_workspace.guardDialog();
  m_folderTabMenu->popup(m_tabs->tabBar()->mapToGlobal(tabBarPos));
}

// ---- the list ----

void WorkspaceController::connectList() {
  connect(m_binding, &ItemListBinding::rowSelected, this, [this](int row) { m_workspace.selectRow(row); });
  connect(m_binding, &ItemListBinding::doubleClicked, this, [this] { m_workspace.launchSelectedItem(); });
  connect(m_binding, &ItemListBinding::headerClicked, this, [this](int column) { m_workspace.headerClicked(column); });
  connect(m_binding, &ItemListBinding::rightClicked, this, &WorkspaceController::showItemMenu);
  connect(m_binding, &ItemListBinding::leftPressed, this, [this] { m_workspace.dragPressed(); });
  connect(m_binding, &ItemListBinding::mouseMoved, this, [this](bool leftDown, int hitRow) {
    const DragCursor cursor = m_workspace.dragMoved(leftDown, hitRow);
    m_binding->currentView()->viewport()->setCursor(cursor == DragCursor::Move ? Qt::SizeAllCursor : Qt::ArrowCursor);
    renderList();
  });
  connect(m_binding, &ItemListBinding::leftReleased, this, [this] {
    m_workspace.dragReleased();
    m_binding->currentView()->viewport()->unsetCursor();
    renderList();
  });
  connect(m_binding, &ItemListBinding::pathDropped, this,
          [this](const QString& path) { m_workspace.addDroppedPath(path.toStdString()); });
}

void WorkspaceController::renderList() {
  m_binding->render(m_workspace.list());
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
  m_menuGuard = m_workspace.guardDialog();
  m_itemMenu->popup(globalPos);
}

}  // namespace lz
