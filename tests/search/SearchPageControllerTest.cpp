/*
 * Drives SearchPageController through real Qt widgets parented to one window, with FakeUi
 * recording messages and FakeShell recording opened paths. The fixture names each control and
 * fills the result menu before building the controller. Tests then click buttons and emit signals
 * as a user would, and wait on the event loop for the end message. They check the initial scope
 * box and grey hint, a start on the hint, one folder's matches, that a second start hides the
 * first run's results, and the result menu's actions, which pass non-UTF-8 paths on as bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "TempTree.h"
#include "platform/Platform.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "search/SearchPageController.h"
#include "search/SearchResultModel.h"
#include "shell/MenuBuilder.h"

namespace lz {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// The search page's controls as the main window names them.
struct SearchPageFixture : ::testing::Test {
  // The controller is constructed last, once every control has its object name, the menu holds its
  // entries and platform points at the fakes, so it meets a complete page; the menu test checks
  // that its result menu is this named child.
  SearchPageFixture() {
    nameEdit->setObjectName("SearchNameEdit");
    startButton->setObjectName("SearchStartButton");
    stopButton->setObjectName("SearchStopButton");
    scopeCombo->setObjectName("SearchScopeCombo");
    resultList->setObjectName("SearchResultList");
    // The box starts with the hint text, which the first test expects in grey and the hint test
    // expects a start to clear.
    nameEdit->setText(QStringLiteral("请输入要搜索的部分文件名"));
    auto* menu = new QMenu(&window);  // the main window builds and styles its menus
    menu->setObjectName("SearchResultMenu");
    fillMenu(*menu, MenuId::SearchResultMenu);
    platform.ui = &ui;
    platform.shell = &shell;
    controller = new SearchPageController(window, platform);
  }

  // Searches one folder of the scope box, as a user who picked it would.
  void searchIn(const std::string& folder, const QString& text) {
    // Appending and selecting the folder makes it the current scope in place of the all-disks
    // entry at index 0.
    scopeCombo->addItem(QString::fromStdString(folder));
    scopeCombo->setCurrentIndex(scopeCombo->count() - 1);
    nameEdit->setText(text);
    startButton->click();
  }
  // qWaitFor processes events while it polls, so queued deliveries reach the controller; the
  // result is false if text has not appeared count times before the default timeout.
  bool waitForMessage(const std::string& text, int count = 1) {
    return QTest::qWaitFor([&] {
      const auto shown = ui.messages();
      return std::count(shown.begin(), shown.end(), text) >= count;
    });
  }
  QStringList listed() const {
    QStringList texts;
    QAbstractItemModel* model = resultList->model();
    for (int i = 0; i < model->rowCount(); ++i) texts << model->index(i, 0).data().toString();
    return texts;
  }
  // ClearAndSelect leaves only this row selected, which is the row the menu actions use.
  void select(int row) {
    resultList->selectionModel()->select(resultList->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  }

  QWidget window;
  QLineEdit* nameEdit = new QLineEdit(&window);
  QPushButton* startButton = new QPushButton(&window);
  QPushButton* stopButton = new QPushButton(&window);
  QComboBox* scopeCombo = new QComboBox(&window);
  QListView* resultList = new QListView(&window);
  FakeUi ui;
  FakeShell shell;
  Platform platform;
  SearchPageController* controller = nullptr;
};

TEST_F(SearchPageFixture, ScopeStartsWithAllDisksAndTheHintIsGrey) {
  ASSERT_GE(scopeCombo->count(), 1);
  EXPECT_EQ(scopeCombo->itemText(0), QStringLiteral("所有硬盘分区"));
  EXPECT_EQ(scopeCombo->currentIndex(), 0);
  EXPECT_EQ(nameEdit->palette().color(QPalette::Text), QColor(192, 192, 192));
}

TEST_F(SearchPageFixture, StartingOnTheHintAsksForANameAndClearsTheBox) {
  startButton->click();
  EXPECT_THAT(ui.messages(), ElementsAre("请输入要查找的部分文件名！"));
  EXPECT_TRUE(nameEdit->text().isEmpty());
  EXPECT_EQ(nameEdit->palette().color(QPalette::Text), QColor(Qt::black));
}

// skip.dat lacks "txt", the pre-filled "left over" row must be gone after the start, and the
// invalid byte shows as U+FFFD; rows are sorted because their arrival order is not fixed.
TEST_F(SearchPageFixture, OneScopeSearchListsMatchesThenReportsTheEnd) {
  test::TempTree tree;
  tree.file("a.txt");
  tree.file("bad\xff.txt");
  tree.file("skip.dat");
  controller->resultModel()->append({"left over"});
  searchIn(tree.root(), "txt");
  ASSERT_TRUE(waitForMessage("搜索完毕！"));
  QStringList shown = listed();
  shown.sort();
  EXPECT_EQ(shown, QStringList({QString::fromStdString(tree.path("a.txt")),
                                QString::fromStdString(tree.root()) + QStringLiteral("/bad\uFFFD.txt")}));
}

TEST_F(SearchPageFixture, ANewSearchShowsNoneOfTheOldOnesResults) {
  test::TempTree tree;
  for (int i = 0; i < 300; ++i) tree.file("d" + std::to_string(i) + "/old.txt");
  tree.file("new.txt");

  searchIn(tree.root(), "old");  // retired at once: its batches arrive after the new start
  nameEdit->setText("new");
  startButton->click();
  ASSERT_TRUE(waitForMessage("搜索完毕！"));
  EXPECT_EQ(listed(), QStringList({QString::fromStdString(tree.path("new.txt"))}));
  // Only one end message appears, so the retired run's end reported nothing.
  EXPECT_THAT(ui.messages(), ElementsAre("搜索完毕！"));
}

TEST_F(SearchPageFixture, ResultMenuNeedsASelectionAndActsOnTheSelectedPath) {
  controller->resultModel()->append({"/data/a/b.txt", "/data/\xff\xfe/c\x80.txt"});
  // With no row selected, the request shows no menu.
  emit resultList->customContextMenuRequested({5, 5});
  EXPECT_FALSE(controller->resultMenu()->isVisible());

  select(0);
  emit resultList->customContextMenuRequested({5, 5});
  EXPECT_TRUE(controller->resultMenu()->isVisible());
  EXPECT_EQ(controller->resultMenu(), window.findChild<QMenu*>("SearchResultMenu"));
  const auto actions = controller->resultMenu()->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("运行该文件(&R)"));
  // Two actions reach the shell, first the file and then its folder with a trailing slash, and one
  // puts the path on the clipboard.
  for (QAction* action : actions) action->trigger();
  EXPECT_THAT(shell.opened, ElementsAre("/data/a/b.txt", "/data/a/"));
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/data/a/b.txt"));

  // A name that is not UTF-8 reaches the desktop and the clipboard as its bytes.
  select(1);
  controller->resultMenu()->hide();
  for (QAction* action : actions) action->trigger();
  EXPECT_THAT(shell.opened, ElementsAre("/data/a/b.txt", "/data/a/", "/data/\xff\xfe/c\x80.txt", "/data/\xff\xfe/"));
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->data("text/plain"), QByteArray("/data/\xff\xfe/c\x80.txt"));
  EXPECT_FALSE(copied->hasFormat("text/plain;charset=utf-8")) << "the bytes are no UTF-8";
}

}  // namespace
}  // namespace lz
