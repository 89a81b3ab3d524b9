// A user's ordinary day with the panel, in sequences: tabs, the list, menus, pinning, hiding
// and every box the panel opens.
#include <algorithm>

#include "e2e/PanelSteps.h"

namespace lz::e2e {
namespace {

class OrdinaryDayE2E : public SessionTest {
 protected:
  // A folder tab "docs" with three documents, seeded before the start.
  void seedDocs() {
    docs = session.createFolder("home/docs");
    for (const char* name : {"alpha.txt", "beta.txt", "gamma.txt"})
      session.createFile(fs::path("home/docs") / name, std::string(name) + "\n");
    session.writeConfig(folderTabConfig("docs", docs));
  }
  std::vector<std::string> rowTexts() {
    std::vector<std::string> texts;
    for (const RowInfo& r : session.rows("ItemList")) texts.push_back(r.text);
    return texts;
  }
  fs::path docs;
};

TEST_F(OrdinaryDayE2E, EveryTabAndBackThenTheListThenANewFolderTab) {
  seedDocs();
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "备忘录", "MemoList"));
  ASSERT_TRUE(tabShows(session, "搜索", "SearchNameEdit"));
  ASSERT_TRUE(tabShows(session, "docs", "ItemList"));
  ASSERT_TRUE(tabShows(session, "", "AddFolderButton"));
  ASSERT_TRUE(tabShows(session, "工具栏", "ItemList"));
  ASSERT_TRUE(tabShows(session, "docs", "ItemList"));
  ASSERT_TRUE(session.waitFor("the three documents", [&] { return session.rows("ItemList").size() == 3; }));

  // Select, open, the menu, and a drag that moves a row.
  ASSERT_TRUE(session.clickRow("ItemList", "beta.txt"));
  ASSERT_TRUE(session.waitFor("beta.txt to be selected", [&] {
    const auto row = session.row("ItemList", "beta.txt");
    return row && row->selected;
  }));
  ASSERT_TRUE(session.doubleClickRow("ItemList", "alpha.txt"));
  ASSERT_TRUE(session.waitLaunch("xdg-open", (docs / "alpha.txt").string()));
  // Opening something puts the panel away; Ctrl+Alt+K brings it back.
  ASSERT_TRUE(session.waitPanelShown(false));
  session.key("ctrl+alt+k");
  ASSERT_TRUE(session.waitPanelShown(true));
  ASSERT_TRUE(session.clickRow("ItemList", "gamma.txt", 3));
  ASSERT_TRUE(session.waitMenu("ItemMenu"));
  ASSERT_TRUE(session.closeMenusWithEscape());
  // The folder's own order; the first row dragged onto the last moves behind it.
  std::vector<std::string> order = rowTexts();
  ASSERT_EQ(order.size(), 3u);
  const auto from = session.row("ItemList", order.front());
  const auto to = session.row("ItemList", order.back());
  ASSERT_TRUE(from && to);
  session.drag(from->rect.centre(), to->rect.centre());
  std::rotate(order.begin(), order.begin() + 1, order.end());
  ASSERT_TRUE(session.waitFor(order.back() + " to move to the end", [&] { return rowTexts() == order; }));
  ASSERT_TRUE(session.panelShown());

  // A second folder tab through the add-folder page; its document opens on a double click.
  const fs::path more = session.createFolder("home/more");
  const fs::path delta = session.createFile("home/more/delta.txt", "delta\n");
  ASSERT_TRUE(addFolderTab(session, more, "more"));
  ASSERT_TRUE(session.doubleClickRow("ItemList", "delta.txt"));
  EXPECT_TRUE(session.waitLaunch("xdg-open", delta.string()));
}

TEST_F(OrdinaryDayE2E, EveryMenuOpensAndClosesWithEscape) {
  seedDocs();
  const std::string unique = "lzfind" + std::to_string(::getpid());
  session.createFile(fs::path("home/docs") / (unique + ".txt"), "find me\n");
  ASSERT_TRUE(session.start());

  // The item menu on the tools tab and on a folder tab (with its submenu open).
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.closeMenusWithEscape());
  ASSERT_TRUE(tabShows(session, "docs", "ItemList"));
  ASSERT_TRUE(session.clickRow("ItemList", "beta.txt", 3));
  ASSERT_TRUE(session.waitMenu("ItemMenu"));
  const auto create = session.menuItem("新建");
  ASSERT_TRUE(create.has_value());
  session.moveTo(create->rect.centre());
  ASSERT_TRUE(session.waitFor("the 新建 submenu", [&] { return session.menuItem("Txt文本文档").has_value(); }));
  ASSERT_TRUE(session.closeMenusWithEscape());

  // The folder tab's own menu.
  ASSERT_TRUE(session.clickTab("docs", 3));
  ASSERT_TRUE(session.waitMenu("FolderTabMenu"));
  ASSERT_TRUE(session.closeMenusWithEscape());

  // The memo menu.
  ASSERT_TRUE(tabShows(session, "备忘录", "MemoList"));
  ASSERT_TRUE(session.clickViewportAt("MemoList", 0.5, 0.8, 3));
  ASSERT_TRUE(session.waitMenu("MemoMenu"));
  ASSERT_TRUE(session.closeMenusWithEscape());

  // The search result menu, on a file the search finds.
  ASSERT_TRUE(tabShows(session, "搜索", "SearchNameEdit"));
  ASSERT_TRUE(session.typeInto("SearchNameEdit", unique));
  session.key("Return");
  ASSERT_TRUE(session.waitFor(
      "the search to find " + unique,
      [&] {
        for (const RowInfo& r : session.rows("SearchResultList"))
          if (r.text.find(unique) != std::string::npos) return true;
        return false;
      },
      120000));
  std::string found;
  for (const RowInfo& r : session.rows("SearchResultList"))
    if (r.text.find(unique) != std::string::npos) found = r.text;
  ASSERT_TRUE(session.clickRow("SearchResultList", found, 3));
  ASSERT_TRUE(session.waitMenu("SearchResultMenu"));
  ASSERT_TRUE(session.closeMenusWithEscape());
  EXPECT_TRUE(session.panelShown());
}

TEST_F(OrdinaryDayE2E, HideShowPinAndUnpin) {
  ASSERT_TRUE(session.start());
  const Rect home = session.panelGeometry();
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false)) << "F1 hides";
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(true)) << "F1 shows";
  session.middleClick(home.centre());
  ASSERT_TRUE(session.waitPanelShown(false)) << "the middle button hides";
  session.middleClick(session.freeSpot());
  ASSERT_TRUE(session.waitPanelShown(true)) << "the middle button shows";
  session.rightClick(session.freeSpot());
  ASSERT_TRUE(session.waitPanelShown(false)) << "a right click outside hides";
  session.key("ctrl+alt+k");
  ASSERT_TRUE(session.waitPanelShown(true)) << "Ctrl+Alt+K shows";
  EXPECT_EQ(session.panelGeometry().y, home.y);

  // Pinned with PinIcon, nothing hides the panel.
  ASSERT_TRUE(session.clickControl("PinIcon"));
  ASSERT_TRUE(pinTipReads(session, "取消固定到桌面"));
  session.key("F1");
  session.rightClick(session.freeSpot());
  session.middleClick(session.freeSpot());
  EXPECT_TRUE(session.staysFalse([&] { return !session.panelShown(); }, 1500)) << "the pinned panel hid";
  ASSERT_TRUE(session.clickControl("PinIcon"));
  ASSERT_TRUE(pinTipReads(session, "固定到桌面"));

  // Pinned and unpinned through the item menu; unpinned, F1 hides again.
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("ItemMenu.Pin"));
  ASSERT_TRUE(pinTipReads(session, "取消固定到桌面"));
  session.key("F1");
  EXPECT_TRUE(session.staysFalse([&] { return !session.panelShown(); }, 1000)) << "the pinned panel hid";
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("ItemMenu.Pin"));
  ASSERT_TRUE(pinTipReads(session, "固定到桌面"));
  session.key("F1");
  EXPECT_TRUE(session.waitPanelShown(false));
}

// The place is saved once a move has come to rest; quitting at once must not lose it.
TEST_F(OrdinaryDayE2E, AMovedPanelComesBackWhereItWasLeftAfterAQuickQuit) {
  ASSERT_TRUE(session.start());
  const Rect before = session.panelGeometry();
  const auto header = session.widget("HeaderLabel");  // a label: a press on it moves the panel
  ASSERT_TRUE(header);
  const Point from = header->rect.centre();
  session.drag(from, {from.x + 120, from.y + 80});
  ASSERT_TRUE(session.waitFor("the panel to follow the drag", [&] {
    const Rect now = session.panelGeometry();
    return now.x == before.x + 120 && now.y == before.y + 80;
  }));
  ASSERT_TRUE(session.clickControl("CloseIcon"));
  ASSERT_TRUE(session.waitMessageBox("确定要关闭软件？"));
  ASSERT_TRUE(session.clickButton("确定", session.messageBox("确定要关闭软件？")->xid));
  ASSERT_TRUE(session.waitForExit());

  ASSERT_TRUE(session.start());
  const Rect after = session.panelGeometry();
  EXPECT_EQ(after.x, before.x + 120);
  EXPECT_EQ(after.y, before.y + 80);
}

TEST_F(OrdinaryDayE2E, EveryBoxOpensAndCloses) {
  ASSERT_TRUE(session.start());
  // The quit question, answered with 取消.
  ASSERT_TRUE(session.clickControl("CloseIcon"));
  ASSERT_TRUE(session.waitMessageBox("确定要关闭软件？"));
  ASSERT_TRUE(session.clickButton("取消", session.messageBox("确定要关闭软件？")->xid));
  ASSERT_TRUE(session.waitNoMessageBox("确定要关闭软件？"));
  ASSERT_TRUE(session.panelShown());

  // The avatar's file dialog, cancelled.
  ASSERT_TRUE(session.clickControl("AvatarPicture"));
  ASSERT_TRUE(session.waitWindow("QFileDialog"));
  const auto avatarDialog = session.window("QFileDialog");
  if (!session.find("取消").empty())
    ASSERT_TRUE(session.clickButton("取消", avatarDialog->xid));
  else
    ASSERT_TRUE(session.clickButton("Cancel", avatarDialog->xid));
  ASSERT_TRUE(session.waitNoWindow("QFileDialog"));

  // The memo editor: a title in Chinese through the clipboard, then closed like any window.
  ASSERT_TRUE(tabShows(session, "备忘录", "MemoList"));
  ASSERT_TRUE(session.clickViewportAt("MemoList", 0.5, 0.8, 3));
  ASSERT_TRUE(session.chooseMenuItem("添加备忘录(&N)"));
  ASSERT_TRUE(session.waitWindow("MemoWindow"));
  ASSERT_TRUE(session.clickControl("MemoTitleEdit"));
  ASSERT_TRUE(session.waitFocus("MemoTitleEdit"));
  ASSERT_TRUE(session.pasteText("周会纪要"));
  ASSERT_TRUE(session.waitFor("the Chinese title", [&] { return session.text("MemoTitleEdit") == "周会纪要"; }));
  session.closeFromWindowManager(session.window("MemoWindow")->xid);
  ASSERT_TRUE(session.waitNoWindow("MemoWindow"));
  // The editor is a window of its own: a click into it counts as a click beside the panel.
  if (!session.panelShown()) session.key("ctrl+alt+k");
  ASSERT_TRUE(session.waitPanelShown(true));

  // The shutdown timer window, closed with 取消定时 and with Esc.
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.clickControl("ShutdownCancelButton"));
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow"));
  ASSERT_TRUE(session.clickControl("ShutdownButton"));
  ASSERT_TRUE(session.waitWindow("ShutdownWindow"));
  ASSERT_TRUE(session.waitFor("the shutdown window to be active", [&] {
    const auto w = session.window("ShutdownWindow");
    return w && w->active;
  }));
  session.key("Escape");
  ASSERT_TRUE(session.waitNoWindow("ShutdownWindow"));
  EXPECT_TRUE(session.panelShown());
  EXPECT_TRUE(session.running()) << session.endState();
}

}  // namespace
}  // namespace lz::e2e
