// The workspace tabs of the real main window: every tab one click away at the default size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "shell/MainWindow.h"

namespace lz {
namespace {

struct WorkspaceTabsTest : ::testing::Test {
  MainWindow window;
  QTabWidget* tabs = window.workspaceTabs();
  QTabBar* bar = tabs->tabBar();

  void SetUp() override {
    window.resize(441, 454);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void addFolderTabs(const std::vector<QString>& names) {
    for (const QString& name : names) window.insertFolderTab(tabs->count() - 1, name, name + "的文件夹");
    QApplication::processEvents();
  }
  bool arrowsShown() const {
    for (QToolButton* arrow : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (arrow->isVisible()) return true;
    return false;
  }
  // Every tab lies wholly inside the visible bar.
  bool allTabsVisible() const {
    for (int i = 0; i < bar->count(); ++i)
      if (!bar->rect().contains(bar->tabRect(i))) return false;
    return true;
  }
};

TEST_F(WorkspaceTabsTest, SixFolderTabsAndTheFixedOnesFitAtTheDefaultSize) {
  addFolderTabs({"文档", "下载", "图片", "音乐", "工程资料", "Downloads"});
  ASSERT_EQ(tabs->count(), 10);
  EXPECT_TRUE(allTabsVisible());
  EXPECT_FALSE(arrowsShown());
  // Captions stay whole in the model, only their drawing is compact; a tab is a real target.
  EXPECT_EQ(tabs->tabText(7), "工程资料");
  for (int i = 0; i < bar->count(); ++i) EXPECT_GE(bar->tabRect(i).height(), 12) << i;

  // Clicking each tab makes it current.
  for (int i : {9, 3, 8, 0}) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    EXPECT_EQ(tabs->currentIndex(), i);
  }
}

TEST_F(WorkspaceTabsTest, FewTabsShowTheirWholeCaptions) {
  addFolderTabs({"工程资料"});
  const int one = bar->tabRect(3).height();
  addFolderTabs({"文档", "下载", "图片", "音乐", "桌面"});
  EXPECT_LT(bar->tabRect(3).height(), one);  // cut to make room
  // A taller window gives the room back.
  window.resize(441, 700);
  QApplication::processEvents();
  EXPECT_EQ(bar->tabRect(3).height(), one);
  EXPECT_TRUE(allTabsVisible());
}

TEST_F(WorkspaceTabsTest, BeyondThatTheWheelScrollsTheBarWithoutSwitchingTabs) {
  addFolderTabs({"一一", "二二", "三三", "四四", "五五", "六六", "七七", "八八", "九九", "十十"});
  ASSERT_TRUE(arrowsShown());
  const int current = tabs->currentIndex();
  const QPoint inside = bar->rect().center();
  auto wheel = [&](int delta) {
    QWheelEvent event(inside, bar->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
  };
  const int firstTop = bar->tabRect(0).top();
  wheel(-120);
  wheel(-120);
  EXPECT_LT(bar->tabRect(0).top(), firstTop);  // scrolled towards the last tabs
  EXPECT_EQ(tabs->currentIndex(), current);
  for (int i = 0; i < 20; ++i) wheel(-120);
  EXPECT_TRUE(bar->rect().contains(bar->tabRect(bar->count() - 1)));  // the add-folder tab comes into view
  for (int i = 0; i < 20; ++i) wheel(120);
  EXPECT_EQ(bar->tabRect(0).top(), firstTop);
  EXPECT_EQ(tabs->currentIndex(), current);
}

}  // namespace
}  // namespace lz
