// A folder tab on a folder of many files, through real clicks: the list fills, a delete
// takes away its one row, the tab shows the same after switching away and back, and the
// detail view lists every row and sorts them by the sizes of files it had not yet shown.
#include <fstream>
#include <string>

#include "e2e/PanelSteps.h"
#include "platform/TextCodec.h"

namespace lz::e2e {
namespace {

constexpr int kFiles = 20000;

class LargeFolderE2E : public SessionTest {
 protected:
  // The row count the item list's view knows of; -1 while it cannot be read.
  int shownRows() {
    const ProbeReply reply = session.probe("row ItemList 0");
    return reply.ok() ? reply.number("count") : -1;
  }
  std::string firstRowText() {
    const std::vector<ProbeReply> rows = session.probe("row ItemList 0").records("row");
    return rows.empty() ? std::string{} : rows.front().get("text");
  }
};

TEST_F(LargeFolderE2E, AFolderOfTwentyThousandFilesFillsAndADeleteTakesOneRow) {
  const fs::path folder = session.createFolder("big");
  for (int i = 0; i < kFiles; ++i)
    std::ofstream(folder / ("文档" + std::to_string(i) + (i % 3 == 0 ? ".txt" : i % 3 == 1 ? ".docx" : ".png"))) << "x";
  // Two larger files somewhere in the listing: the size sort puts them first.
  const std::string larger = "文档12345.txt", large = "文档4567.docx";
  std::ofstream(folder / larger) << std::string(5000, 'x');
  std::ofstream(folder / large) << std::string(4000, 'x');
  session.writeConfig(utf8ToGb18030(folderTabConfig("大文件夹", folder)));
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(session.clickControl("PinIcon"));
  ASSERT_TRUE(pinTipReads(session, "取消固定到桌面"));

  ASSERT_TRUE(tabShows(session, "大文件夹", "ItemList"));
  ASSERT_TRUE(session.waitFor("all rows", [&] { return shownRows() == kFiles; }));

  // The first row, through its own menu.
  const std::string victim = firstRowText();
  ASSERT_FALSE(victim.empty());
  ASSERT_TRUE(session.clickRow("ItemList", victim, 3));
  ASSERT_TRUE(session.waitMenu("ItemMenu"));
  ASSERT_TRUE(session.chooseMenuItem("删除"));
  const std::string question = "这是文档的删除，原文档也同时删除！，确定要删除？\n" + victim;
  ASSERT_TRUE(session.waitMessageBox(question));
  ASSERT_TRUE(session.clickButton("确定", session.messageBox(question)->xid));
  ASSERT_TRUE(session.waitFor("the file to go", [&] { return !fs::exists(folder / victim); }));
  ASSERT_TRUE(session.waitFor("one row fewer", [&] { return shownRows() == kFiles - 1; }));
  EXPECT_NE(firstRowText(), victim);

  // Away and back: the folder is read again and shows the same.
  ASSERT_TRUE(tabShows(session, "工具栏", "ItemList"));
  ASSERT_TRUE(session.waitFor("the tools list", [&] { return shownRows() < kFiles - 1; }));
  ASSERT_TRUE(tabShows(session, "大文件夹", "ItemList"));
  ASSERT_TRUE(session.waitFor("all rows again", [&] { return shownRows() == kFiles - 1; }));
  EXPECT_TRUE(session.staysFalse([&] { return shownRows() != kFiles - 1; }, 500)) << "rows kept arriving";
  EXPECT_NE(firstRowText(), victim);

  // The detail view: every row again, and a click on the size column's header sorts them
  // all by size, descending first.
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("详细信息显示方式"));
  ASSERT_TRUE(session.waitFor("the detail view", [&] {
    const auto view = session.widget("ItemListDetailView");
    return view && view->visible;
  }));
  ASSERT_TRUE(session.waitFor("all rows in detail", [&] { return shownRows() == kFiles - 1; }));
  const auto grip = session.widget("SizeGrip");
  ASSERT_TRUE(grip);
  const int widthBefore = session.panelGeometry().w;
  session.drag(grip->rect.centre(), {grip->rect.centre().x + 260, grip->rect.centre().y});
  ASSERT_TRUE(session.waitFor("room for the size column", [&] { return session.viewport("ItemList").w > 520; }));
  EXPECT_GT(session.panelGeometry().w, widthBefore);
  // "文档大小" spans 410..510 of the header, which lies just above the rows.
  const Rect rows = session.viewport("ItemList");
  session.click({rows.x + 430, rows.y - 8});
  const std::string largest = victim == larger ? large : larger;
  EXPECT_TRUE(session.waitFor("the largest file first", [&] { return firstRowText() == largest; }));
  EXPECT_EQ(shownRows(), kFiles - 1);
}

}  // namespace
}  // namespace lz::e2e
