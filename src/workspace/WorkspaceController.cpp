/*
 * Connects the main window's tab widget, item list view and menus to a Workspace, turning Qt
 * signals into workspace handler calls and re-rendering whenever the workspace reports a change.
 * The constructor finds the widgets by object name, installs callbacks on the workspace and the
 * folder watch, then wires tabs, list and menu before a first sync and render. Worker results
 * reach the GUI thread as queued calls on this object. renderList also points the folder watch at
 * the shown folder, and applyFolderChanges replays the watch's changes once no fill is running.
 */
#include "workspace/WorkspaceController.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "platform/Platform.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtText.h"
#include "shell/ItemListView.h"
#include "shell/MenuBuilder.h"
#include "workspace/ItemListBinding.h"

namespace lz {
namespace {

// Returns the platform's clipboard when it has one; otherwise creates a QtClipboard held in `own`.
// The controller's `own` member is declared before the workspace, so it exists before the
// workspace gets the reference and is destroyed after it.
Clipboard& clipboardOf(Platform& platform, std::unique_ptr<Clipboard>& own) {
  if (platform.clipboard) return *platform.clipboard;
  own = std::make_unique<QtClipboard>();
  return *own;
}

// Menu captions treat "&" as a mnemonic marker; a path shown in one must keep its own.
QString escapeMnemonics(QString text) {
  // Example: "A & B" becomes "A && B", which the menu shows as "A & B" instead of underlining B.
  return text.replace('&', QStringLiteral("&&"));
}

// Logical pixels.
constexpr int kLongestMenuCaption = 480;

}  // namespace

// Initialisation follows declaration order: m_ownClipboard and m_pictures come before m_workspace,
// so both exist when the workspace takes references to them. The binding is parented to this, so
// Qt deletes it with the controller.
WorkspaceController::WorkspaceController(QWidget& mainWindow, Platform& platform, AutoHide& autoHide,
                                         RecordTable& tools, std::filesystem::path configFile, WorkspaceHooks hooks,
                                         QObject* parent)
    : QObject(parent),
      m_pictures(*platform.fileIcons),
      m_workspace(platform, autoHide, tools, m_pictures, clipboardOf(platform, m_ownClipboard), std::move(configFile),
                  std::move(hooks)),
      m_tabs(mainWindow.findChild<QTabWidget*>("WorkspaceTabs")),
      m_binding(new ItemListBinding(*mainWindow.findChild<ItemListView*>("ItemList"), this)),
      m_itemMenu(mainWindow.findChild<QMenu*>("ItemMenu")),
      m_folderTabMenu(mainWindow.findChild<QMenu*>("FolderTabMenu")) {
  // FolderTabMenu is optional; showTabMenu checks it before use.
  Q_ASSERT_X(m_tabs && m_itemMenu, "WorkspaceController", "WorkspaceTabs, ItemList and ItemMenu are needed");
  m_workspace.onListChanged = [this] { renderList(); };
  m_workspace.onListEdited = [this](const ListEdit& edit) { m_binding->renderEdit(m_workspace.list(), edit); };
  // When the view shows a row whose details are still pending, it asks for them here, so a visible
  // row never waits for the worker.
  m_binding->setRowCompleter([this](int row) { m_workspace.completeRowDetails(row); });
  // Queued on this object: a task posted after the controller is gone is dropped with it.
  m_workspace.setEventLoopPoster(
      [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); });
  m_workspace.onTabsChanged = [this] { syncTabs(); };
  m_workspace.onTabPicturesChanged = [this] { emit folderTabsChanged(); };
  m_folderWatch.onChanges = [this] { applyFolderChanges(); };
  connectTabs();
  connectList();
  connectMenu();
  syncTabs();
  renderList();
}

// Only changes to the folder of the current folder tab are applied. When another tab is current,
// the method returns before takeChanges.
void WorkspaceController::applyFolderChanges() {
  const FolderTab* tab = m_workspace.currentFolderTab();
  if (!tab || tab->path != m_folderWatch.folder()) return;
  if (m_workspace.isFilling()) {
    // The worker may list these names too, and its details count rows from where it began:
    // the names wait until it is done.
    QTimer::singleShot(100, this, [this] { applyFolderChanges(); });
    return;
  }
  bool everything = false;
  const std::vector<std::string> names = m_folderWatch.takeChanges(everything);
  // With `everything` set, one full refill takes the place of the per-name updates.
  if (everything) {
    m_workspace.fillItemList();
    return;
  }
  for (const std::string& name : names) m_workspace.folderNameChanged(name);
}

// Stopping the fill first means no posted task reaches a half-destroyed controller. Clearing the
// callbacks keeps the workspace from calling back into it while members are destroyed.
WorkspaceController::~WorkspaceController() {
  m_workspace.stopFolderFill();  // its worker posts to this object
  m_workspace.onListChanged = nullptr;
  m_workspace.onTabsChanged = nullptr;
  m_workspace.onTabPicturesChanged = nullptr;
  m_workspace.onListEdited = nullptr;
  m_binding->detach();  // the list data dies with the workspace
}

// ---- tabs ----

void WorkspaceController::connectTabs() {
  connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
    // m_syncingTabs blocks the echo when syncTabs sets the index itself. The index check skips a
    // refill for a tab that is already current.
    if (!m_syncingTabs && index != m_workspace.currentTab()) m_workspace.setCurrentTab(index);
  });
  // A click on the current tab changes nothing, unless its folder was missing: it may be back.
  connect(m_tabs->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
    // Setting the same tab again refills the list, which checks the folder once more.
    if (index == m_workspace.currentTab() && m_workspace.isFolderMissing()) m_workspace.setCurrentTab(index);
  });
  m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, &WorkspaceController::showTabMenu);
}

// Folder tab pages are removed or inserted just before the last tab, the add-folder tab. Example:
// with 5 folder tabs shown and 3 wanted, the loop removes the page at count-2 twice, dropping the
// last two folder tabs. Captions and tooltips are then rewritten for every tab, so shifted or
// renamed tabs show the workspace's text. folderTabsChanged is emitted only when the number of
// folder tabs changed.
void WorkspaceController::syncTabs() {
  m_syncingTabs = true;
  const int wantedFolderTabs = static_cast<int>(m_workspace.folderTabs().size());
  const int shownFolderTabs = m_tabs->count() - kFirstFolderTab - 1;
  // Tabs between the search tab and the add-folder tab are folder tabs.
  for (int extra = shownFolderTabs; extra > wantedFolderTabs; --extra) {
    QWidget* page = m_tabs->widget(m_tabs->count() - 2);
    m_tabs->removeTab(m_tabs->count() - 2);
    // removeTab does not delete the page widget, so it is freed here after the current event.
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
  // tabRightClicked makes any clicked tab current, but the menu pops up only for a folder tab.
  if (index < 0 || !m_workspace.tabRightClicked(index) || !m_folderTabMenu) return;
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
    // The drag state lives in the workspace, so the list is re-rendered after every move to show
    // it.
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
  const FolderTab* tab = m_workspace.currentFolderTab();
  // An empty path stops watching when the current tab is not a folder tab.
  m_folderWatch.watch(tab ? tab->path : std::string{});
  m_binding->render(m_workspace.list());
  const bool detail = m_workspace.list().mode == ItemViewMode::Detail;
  // Only the view mode that is not currently shown stays enabled.
  if (QAction* icon = action(MenuItemId::IconView)) icon->setEnabled(detail);
  if (QAction* details = action(MenuItemId::DetailView)) details->setEnabled(!detail);
}

// ---- the item menu ----

QAction* WorkspaceController::action(MenuItemId id) const {
  return findMenuItem(*m_itemMenu, id);
}

void WorkspaceController::connectMenu() {
  using enum MenuItemId;
  auto bind = [this](MenuItemId id, auto handler) {
    // An id with no item in the menu is skipped, so a menu without some items still works.
    if (QAction* found = action(id)) connect(found, &QAction::triggered, this, handler);
  };
  bind(Open, [this] { m_workspace.launchSelectedItem(); });
  bind(AddTool, [this] { m_workspace.addToolFromPath(); });
  bind(AddFolder, [this] { m_workspace.addFolderTool(); });
  bind(Rename, [this] { m_workspace.renameItem(); });
  bind(Delete, [this] { m_workspace.deleteItem(); });
  bind(DeleteAll, [this] { m_workspace.deleteAllTools(); });
  bind(IconView, [this] { m_workspace.showIconView(); });
  bind(DetailView, [this] { m_workspace.showDetailView(); });
  bind(OpenFolder, [this] { m_workspace.openContainingFolder(); });
}

void WorkspaceController::showItemMenu(const QPoint& globalPos) {
  const ItemMenuState state = m_workspace.itemMenuState();
  for (const auto& [id, enabled] : state.enabled)
    if (QAction* item = action(id)) item->setEnabled(enabled);
  // The caption is replaced only when the state supplies one; otherwise the item keeps its current
  // text.
  if (QAction* openFolder = action(MenuItemId::OpenFolder); openFolder && state.openFolderCaption) {
    // A deep path would make the menu wider than the screen: its middle goes, its ends tell it.
    const QString caption = QFontMetrics(m_itemMenu->font())
                                .elidedText(toQt(*state.openFolderCaption), Qt::ElideMiddle, kLongestMenuCaption);
    openFolder->setText(escapeMnemonics(caption));
  }
  m_itemMenu->popup(globalPos);
}

}  // namespace lz
