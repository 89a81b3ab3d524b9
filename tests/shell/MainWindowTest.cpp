/*
 * Builds a real MainWindow and checks that a widget exists for every identifier in the design
 * geometry, together with texts, tooltips, menu contents in order, the size rules on resize,
 * colour style and transparency, and the colours actually painted. Widgets are found by object
 * name through control, label and menu, and menu actions through MenuItemId, so captions can
 * change without breaking the lookups. itemTexts flattens a menu into strings for whole-list
 * comparison.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <tuple>

#include "shell/MainWindow.h"
#include "shell/MainWindowLayout.h"
#include "shell/PanelLabel.h"

namespace lz {
namespace {

// Separators become a dash, and the actions of a submenu follow its entry indented by two spaces,
// one level deep only.
QStringList itemTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* a : menu->actions()) {
    texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    if (a->menu())
      for (const QAction* inner : a->menu()->actions()) texts << QStringLiteral("  ") + inner->text();
  }
  return texts;
}

TEST(MainWindow, EveryControlExistsUnderItsIdentifier) {
  MainWindow window;
  // Every identifier in the design geometry must name a child widget, so adding a geometry entry
  // without creating its widget fails here.
  for (const auto& [id, rect] : mainWindowDesignGeometry())
    EXPECT_NE(window.findChild<QWidget*>(QString::fromStdString(id)), nullptr) << id;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("岚舟文件工具箱"));
  EXPECT_TRUE(window.isTopmost());
  // The window starts at least as large as the layout minimum of 441 by 454.
  EXPECT_GE(window.width(), 441);
  EXPECT_GE(window.height(), 454);
}

TEST(MainWindow, TextsAndTooltips) {
  MainWindow window;
  EXPECT_EQ(window.control<QPushButton>("ScreenshotButton")->text(), QStringLiteral("截F2"));
  EXPECT_EQ(window.control<QPushButton>("ScreenshotButton")->toolTip(),
            QStringLiteral("启动截图功能(离线版)-快捷键F2"));
  EXPECT_EQ(window.control<QPushButton>("ShutdownButton")->text(), QStringLiteral("关"));
  EXPECT_EQ(window.control<QPushButton>("AddFolderButton")->text(), QStringLiteral("添 加"));
  EXPECT_EQ(window.control<QToolButton>("CmdButton")->toolTip(), QStringLiteral("打开CMD"));
  EXPECT_EQ(window.control<QLineEdit>("WebSearchEdit")->text(), QStringLiteral("必应搜索···"));
  EXPECT_EQ(window.label("HeaderLabel2")->text(),
            QStringLiteral("鼠标中键或F1～快速显示  F2～打开截图  F3～打开识字  F4～打开搜索"));
  QTabWidget* tabs = window.workspaceTabs();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("工具栏"));
  EXPECT_EQ(tabs->tabToolTip(1), QStringLiteral("添加加密过的备忘录并且有闹钟提醒"));
  // The fourth tab has an empty caption.
  EXPECT_EQ(tabs->tabText(3), QString());
}

TEST(MainWindow, MenusHoldTheirItemsInOrder) {
  MainWindow window;
  EXPECT_EQ(itemTexts(window.menu("TrayMenu")), (QStringList{"最小化", "弹出窗口", "—", "退出程序"}));
  EXPECT_EQ(itemTexts(window.menu("MemoMenu")),
            (QStringList{"添加备忘录(&N)", "打开该备忘录(&O)", "—", "备忘录密码设置(&S)", "删除该备忘录(&D)",
                         "删除全部记录"}));
  const QStringList item = itemTexts(window.menu("ItemMenu"));
  // Only the first twelve entries and the last one are compared; the dash is a separator and the
  // four indented entries are the submenu under 新建.
  EXPECT_EQ(item.mid(0, 12),
            (QStringList{"关闭界面（鼠标中键或F1键快捷显示）", "固定界面到桌面", "退出软件", "—", "打开", "复制文档",
                         "剪切文档", "新建", "  Word文档", "  Excel文档", "  PowerPoint演示文稿", "  Txt文本文档"}));
  EXPECT_EQ(item.last(), QStringLiteral("打开项目所在目录(&A)"));
  EXPECT_FALSE(window.menuItem(MenuItemId::IconView)->isEnabled());
  EXPECT_TRUE(window.menuItem(MenuItemId::DetailView)->isEnabled());
  // Every item is found by its id, whatever its caption says now.
  window.menuItem(MenuItemId::Pin)->setText(QStringLiteral("取消固定到桌面"));
  for (const MenuItemSpec& spec : menuItems()) {
    QAction* action = window.menuItem(spec.id);
    ASSERT_NE(action, nullptr) << spec.name;
    EXPECT_TRUE(window.menu(spec.menu)->findChildren<QAction*>().contains(action)) << spec.name;
  }
}

TEST(MainWindow, ResizeAppliesTheSizeRules) {
  MainWindow window;
  // The window is shown and events are processed so the resize is laid out before sizes are read;
  // at 600 by 500 the tabs grow one for one with the window from the minimum (422 + 159 = 581, 299
  // + 46 = 345), the close icon moves from 405 to 564, and the header font is 12 pt because 600 is
  // at least 587.
  window.show();
  window.resize(600, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.workspaceTabs()->width(), 581);
  EXPECT_EQ(window.workspaceTabs()->height(), 345);
  EXPECT_EQ(window.label("CloseIcon")->x(), 564);
  EXPECT_EQ(window.label("HeaderLabel2")->font().pointSize(), 12);
}

TEST(MainWindow, StyleAndTransparency) {
  MainWindow window;
  // Style 3 and style 10 share a background, so the colour check for 3 matches the pink of the
  // style table.
  window.applyColourStyle(0);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xF9, 0x52, 0x52));
  window.applyColourStyle(3);
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xFF, 0x76, 0xE4));
  // Step 2 gives alpha 195, so the opacity is about 195 / 255, roughly 0.76.
  window.setTransparencyStep(2);
  EXPECT_NEAR(window.windowOpacity(), 195 / 255.0, 0.01);
}

// Tabs, buttons and boxes are framed in the colour style's frame colour and follow a change.
TEST(MainWindow, TabsButtonsAndBoxesPaintInTheStylesColours) {
  MainWindow window;
  window.show();
  QTabBar* bar = window.workspaceTabs()->tabBar();
  // pixel renders a widget into an image with grab() and reads one pixel; tabMiddle picks a point
  // two pixels inside a tab's left edge at its vertical centre.
  auto pixel = [](QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); };
  auto tabMiddle = [bar](int index) {
    return QPoint(bar->tabRect(index).left() + 2, bar->tabRect(index).center().y());
  };
  // Two styles with different frame colours show that applying a style repaints the frames: the
  // top row of the edit box, the settings button and the first tab is the frame colour, the box
  // inside is white and the button inside takes the style's background.
  for (const auto& [style, frame, background] :
       {std::tuple{0, QColor(0xC6C5D7), QColor(0xF95252)}, std::tuple{4, QColor(0x7B9EBD), QColor(0x64C9FF)}}) {
    SCOPED_TRACE(style);
    window.applyColourStyle(style);
    QWidget* box = window.control<QWidget>("WebSearchEdit");
    EXPECT_EQ(pixel(box, {box->width() / 2, 0}), frame);
    EXPECT_EQ(pixel(box, {2, box->height() - 3}), QColor(Qt::white));
    QWidget* button = window.control<QWidget>("SettingsButton");
    EXPECT_EQ(pixel(button, {button->width() / 2, 0}), frame);
    EXPECT_EQ(pixel(button, {3, button->height() / 2}), background);
    EXPECT_EQ(pixel(bar, {bar->tabRect(0).center().x(), bar->tabRect(0).top()}), frame);
    EXPECT_EQ(pixel(bar, tabMiddle(0)), QColor(Qt::white));  // the current tab
    // The tab that is not current is filled with the same light colour under both styles.
    EXPECT_EQ(pixel(bar, tabMiddle(1)), QColor(0xEEF4FA));
  }
}

}  // namespace
}  // namespace lz
