/*
 * Runs WorkspaceController over a real Qt window and checks it through Qt events: view switching,
 * detail columns, a large folder listed in the background, context menus, double clicks, header
 * sorting, drops and folder tabs. MainWindowFixture names and fills each control, then constructs
 * the controller over the window. It then shows the window, so clicks at positions and visual
 * rects use real geometry. The tools table, shell and ui are fakes, so launches, opened folders
 * and hides are read back from them.
 */
#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include "WorkspaceFixture.h"
#include "shell/ItemListView.h"
#include "shell/MenuBuilder.h"
#include "workspace/ItemListBinding.h"
#include "workspace/WorkspaceController.h"

namespace lz {
namespace {

// The controls of the main window the workspace needs, with their names and types.
struct MainWindowFixture : ::testing::Test {
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  FakeFileIcons icons;
  FakeMemoryRecordTable tools{toolsTableLayout()};
  AutoHide autoHide;
  // Only the fakes named here are wired in; every other Platform member keeps its default.
  Platform platform{.ui = &ui, .processes = &processes, .shell = &shell, .fileIcons = &icons};
  int hides = 0;
  QWidget window;
  QTabWidget* tabs = new QTabWidget(&window);
  ItemListView* list = nullptr;
  QMenu* itemMenu = new QMenu(&window);
  QMenu* folderTabMenu = new QMenu(&window);
  // Declared after window, so it is destroyed first, while the controls it was built over still
  // exist.
  std::unique_ptr<WorkspaceController> controller;
  TempDir dir;

  void SetUp() override {
    tabs->setObjectName("WorkspaceTabs");
    // Four blank pages whose captions and tooltips the controller sets. The tests show folder tabs
    // being inserted at index 3, before the last of these.
    for (int i = 0; i < 4; ++i) tabs->addTab(new QWidget, QString());
    list = new ItemListView(tabs);  // on the tab control itself, as the main window has it
    list->setObjectName("ItemList");
    list->setGeometry(4, 30, 300, 220);
    itemMenu->setObjectName("ItemMenu");
    // The item menu gets the application's real entries so that item() can find them by caption.
    fillMenu(*itemMenu, MenuId::ItemMenu);
    folderTabMenu->setObjectName("FolderTabMenu");
    folderTabMenu->addAction("删除文档夹(原文件夹保持不变)");
    tabs->resize(420, 300);
    WorkspaceHooks hooks;
    hooks.hideMainWindow = [this] { ++hides; };
    // Constructed only after every control is named, with its configuration file inside the
    // temporary folder.
    controller =
        std::make_unique<WorkspaceController>(window, platform, autoHide, tools, dir.path / "config.ini", hooks);
    window.resize(440, 320);
    window.show();
  }

  Workspace& workspace() { return controller->workspace(); }
  // Finds a top-level action by its text, or a submenu by its title, and returns null when nothing
  // matches.
  QAction* item(const QString& text) {
    for (QAction* a : itemMenu->actions())
      if (a->text() == text || (a->menu() && a->menu()->title() == text)) return a;
    return nullptr;
  }
  // Writes straight into the fake table; nothing shows until fillItemList runs.
  void addTool(const std::string& name, const std::string& path) {
    tools.appendBlank();
    tools.writeText(kToolNameField, name);
    tools.writeText(kToolPathField, path);
  }
  ItemListBinding& binding() { return controller->itemList(); }
  // view and model follow whichever view the binding currently shows, icon or detail.
  QAbstractItemView* view() { return binding().currentView(); }
  QAbstractItemModel* model() { return binding().model(); }
  QPoint rowCentre(int row) { return view()->visualRect(model()->index(row, 0)).center(); }
  // Sends a right-button press before the context-menu event, as a real right click does, so the
  // row under the pointer is selected before the menu is composed.
  void rightClickAt(const QPoint& pos) {
    QMouseEvent press(QEvent::MouseButtonPress, pos, view()->viewport()->mapToGlobal(pos), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view()->viewport(), &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, view()->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view()->viewport(), &menu);
  }
  // Column 0 texts in model order, which follows any sorting.
  std::vector<QString> shownNames() {
    std::vector<QString> names;
    for (int r = 0; r < model()->rowCount(); ++r) names.push_back(model()->index(r, 0).data().toString());
    return names;
  }
};

TEST_F(MainWindowFixture, StartsInIconViewWithTheTabsCaptioned) {
  EXPECT_EQ(view(), list->iconView());
  EXPECT_FALSE(item("图标显示方式")->isEnabled());
  EXPECT_TRUE(item("详细信息显示方式")->isEnabled());
  EXPECT_EQ(tabs->tabText(0), "工具栏");
  EXPECT_EQ(tabs->tabToolTip(2), "可以搜索本地硬盘内的文件");
  EXPECT_EQ(tabs->tabToolTip(3), "添加新的文档夹，");
}

// With one folder tab the control holds five tabs, and the folder sits at index 3. The loop
// switches tabs twice, so the detail columns and widths must be applied again on every switch. The
// folder has five columns with column 4 hidden and column 1 at 130 pixels, and a.txt shows its
// size 3. The tools tab has two columns, with column 1 at 300.
TEST_F(MainWindowFixture, ViewsColumnsAndTheListFollowingTheTab) {
  dir.file("a.txt", "abc");
  addTool("edit", "/apps/edit");
  workspace().folderTabs() = {{"Docs", dir.path.string()}};
  controller->syncTabs();
  ASSERT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->tabText(3), "Docs");
  workspace().fillItemList();
  EXPECT_EQ(shownNames(), std::vector<QString>{"edit"});

  item("详细信息显示方式")->trigger();
  EXPECT_EQ(view(), list->detailView());
  EXPECT_TRUE(item("图标显示方式")->isEnabled());
  EXPECT_FALSE(item("详细信息显示方式")->isEnabled());
  for (int round = 0; round < 2; ++round) {
    tabs->setCurrentIndex(3);
    ASSERT_EQ(model()->columnCount(), 5);
    EXPECT_EQ(model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "创建时间");
    EXPECT_EQ(list->detailView()->header()->sectionSize(1), 130);
    EXPECT_TRUE(list->detailView()->isColumnHidden(4));
    EXPECT_EQ(model()->index(0, 3).data().toString(), "3");
    tabs->setCurrentIndex(0);
    EXPECT_EQ(model()->columnCount(), 2);
    EXPECT_EQ(list->detailView()->header()->sectionSize(1), 300);
  }
}

TEST_F(MainWindowFixture, ALargeFolderScrolledToItsEndShowsTheDetailsOfTheRowsInView) {
  // File fi.txt holds i % 9 bytes, so each row's size can be worked out from its name.
  for (int i = 0; i < 3000; ++i) dir.file("f" + std::to_string(i) + ".txt", std::string(i % 9, 'x'));
  workspace().folderTabs() = {{"Big", dir.path.string()}};
  controller->syncTabs();
  item("详细信息显示方式")->trigger();
  tabs->setCurrentIndex(3);
  // As soon as every row is listed, before the worker's details: the view asks for the texts
  // of the rows it shows, and gets them.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace().isListing(); }, 10000));
  const int last = model()->rowCount() - 1;
  ASSERT_EQ(last, 2999);
  view()->scrollToBottom();
  const QString name = model()->index(last, 0).data().toString();
  // The digits between the leading f and the dot give i: f2999.txt gives 2999, and 2999 % 9 = 2.
  const int size = name.mid(1, name.indexOf('.') - 1).toInt() % 9;
  EXPECT_EQ(model()->index(last, 3).data().toString(), QString::number(size));
  EXPECT_FALSE(model()->index(last, 1).data().toString().isEmpty());  // last written
  // The size is checked again once the background work is done, so the later details must agree
  // with the early ones.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace().isFilling(); }, 10000));
  EXPECT_EQ(model()->index(last, 3).data().toString(), QString::number(size));
}

TEST_F(MainWindowFixture, RightClickComposesTheMenu) {
  addTool("pelu", "/run/file/Kavrin/pelu.dll");
  workspace().fillItemList();
  const QString original = item("打开项目所在目录(&A)")->text();
  // On empty space only list-wide entries are enabled, and the folder entry keeps its original
  // caption.
  rightClickAt(QPoint(250, 200));  // empty space
  EXPECT_TRUE(itemMenu->isVisible());
  EXPECT_TRUE(item("添加工具(&X)")->isEnabled());
  EXPECT_FALSE(item("改名")->isEnabled());
  EXPECT_FALSE(item("打开")->isEnabled());
  EXPECT_FALSE(item("打开项目所在目录(&A)")->isEnabled());
  EXPECT_EQ(item("打开项目所在目录(&A)")->text(), original);
  itemMenu->hide();

  // On a row, the folder entry is recaptioned with the tool's folder, shown without the trailing
  // slash that the opened path carries; hence the search by prefix below.
  rightClickAt(rowCentre(0));
  EXPECT_EQ(workspace().list().selected, 0);
  EXPECT_TRUE(item("打开")->isEnabled());
  QAction* openFolder = nullptr;
  for (QAction* a : itemMenu->actions())
    if (a->text().startsWith("打开应用所在目录(")) openFolder = a;
  ASSERT_TRUE(openFolder);
  EXPECT_EQ(openFolder->text(), "打开应用所在目录(/run/file/Kavrin)");
  itemMenu->hide();
  openFolder->trigger();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"/run/file/Kavrin/"});
}

TEST_F(MainWindowFixture, DoubleClickLaunchesAndHides) {
  addTool("one", "/apps/one");
  addTool("two", "/apps/two");
  workspace().fillItemList();
  // A single click first selects row 1, as the start of a real double click would.
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowCentre(1));
  QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, rowCentre(1));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"/apps/two"});
  EXPECT_EQ(hides, 1);
  // A real double click starts with a press; on empty space that leaves no row selected.
  QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(280, 210));
  QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, QPoint(280, 210));
  EXPECT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(hides, 2);
}

TEST_F(MainWindowFixture, HeaderClicksSortWholeRows) {
  addTool("b", "/apps/b");
  addTool("A", "/apps/A");
  addTool("c", "/apps/c");
  workspace().fillItemList();
  item("详细信息显示方式")->trigger();
  QHeaderView* header = list->detailView()->header();
  ASSERT_TRUE(QTest::qWaitFor([&] { return header->isVisible() && header->height() > 0; }));
  const QPoint firstSection(header->sectionViewportPosition(0) + 10, header->height() / 2);
  // The first click sorts descending and the second ascending, without regard to case, since A
  // sorts among the lower-case names. The path column moving with its name shows that whole rows
  // are reordered.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, firstSection);
  EXPECT_EQ(shownNames(), (std::vector<QString>{"c", "b", "A"}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, firstSection);
  EXPECT_EQ(shownNames(), (std::vector<QString>{"A", "b", "c"}));
  EXPECT_EQ(model()->index(0, 1).data().toString(), "/apps/A");
}

TEST_F(MainWindowFixture, DroppedFilesArriveOneAtATime) {
  const std::string folder = dir.dir("Data");
  const std::string program = dir.file("run", "#!/bin/sh\n", true);
  QMimeData mime;
  // The https URL is not a local file and is skipped, so three URLs bring two records.
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder)),
                QUrl::fromLocalFile(QString::fromStdString(program)), QUrl("https://example.org/x")});
  const QPoint at(20, 20);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list, &drop);
  EXPECT_EQ(tools.recordCount(), 2);
  EXPECT_EQ(shownNames(), (std::vector<QString>{"Data", "run"}));
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

  // Whatever the source proposes, the drop is reported to it as a copy: it must never delete
  // its file as if moved. A source that offers only a move is turned away.
  QDragEnterEvent offersMove(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(list, &offersMove);
  EXPECT_TRUE(offersMove.isAccepted());
  EXPECT_EQ(offersMove.dropAction(), Qt::CopyAction);
  // The same two paths are added again, so duplicates are kept and the count reaches four.
  QDropEvent moveDrop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(list, &moveDrop);
  EXPECT_TRUE(moveDrop.isAccepted());
  EXPECT_EQ(moveDrop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(tools.recordCount(), 4);
  QDropEvent onlyMove(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Ignored before sending, so isAccepted afterwards reports only what the list did with it.
  onlyMove.ignore();
  QApplication::sendEvent(list, &onlyMove);
  EXPECT_FALSE(onlyMove.isAccepted());
  EXPECT_EQ(tools.recordCount(), 4);
}

TEST_F(MainWindowFixture, TabRightClickAndVanishedFolders) {
  workspace().folderTabs() = {{"Docs", dir.path.string()}, {"Gone", dir.path.string() + "/gone"}};
  controller->syncTabs();
  QTabBar* bar = tabs->tabBar();
  // A context-menu request on a folder tab makes that tab current and shows the folder menu; the
  // same request on the tools tab shows nothing.
  emit bar->customContextMenuRequested(bar->tabRect(3).center());
  EXPECT_EQ(tabs->currentIndex(), 3);
  EXPECT_TRUE(folderTabMenu->isVisible());
  folderTabMenu->hide();
  emit bar->customContextMenuRequested(bar->tabRect(0).center());
  EXPECT_FALSE(folderTabMenu->isVisible());

  // Before this there are six tabs: the four fixed ones plus Docs at 3 and Gone at 4.
  tabs->setCurrentIndex(4);  // its folder is gone: the tab goes, the tools tab shows
  EXPECT_EQ(tabs->count(), 5);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(3), "Docs");
}

}  // namespace
}  // namespace lz
