// Opening, adding and copying files the way Linux users expect, through real input.
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "e2e/PanelSteps.h"
#include "platform/TextCodec.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

class FilesE2E : public SessionTest {
 protected:
  void TearDown() override {
    lz::testing::killProgram(dragSource);
    SessionTest::TearDown();
  }

  // A folder tab per (name, folder under the session root), as config.ini lines.
  void seedFolderTabs(const std::vector<std::pair<std::string, std::string>>& tabs) {
    // Builds one key per tab under [wenjianjia], e.g. {"docs","stick/docs"} gives
    // "docs=<root>/stick/docs\r\n", creating each folder on the way. It is converted to GB18030
    // because writeConfig writes the bytes as given and the tab names may be Chinese.
    std::string config = "[wenjianjia]\r\n";
    for (const auto& [name, folder] : tabs) config += name + "=" + session.createFolder(folder).string() + "\r\n";
    session.writeConfig(utf8ToGb18030(config));
  }
  fs::path file(const std::string& relative, const std::string& content, mode_t mode = 0644) {
    // Creates the file and then sets its mode, so a test can model files whose permissions the
    // content alone would not give, such as a FAT stick's 755 or a read-only 0444.
    const fs::path path = session.createFile(relative, content);
    chmod(path.c_str(), mode);
    return path;
  }
  std::vector<std::string> rowTexts() {
    // Row captions of the item list, in the order the view shows them, so comparisons also check
    // sorting.
    std::vector<std::string> texts;
    for (const RowInfo& r : session.rows("ItemList")) texts.push_back(r.text);
    return texts;
  }
  ::testing::AssertionResult rowsAre(const std::vector<std::string>& expected) {
    // The expected captions joined by spaces only name the wait; the condition needs the exact
    // list in the exact order.
    std::string shown;
    for (const auto& t : expected) shown += t + " ";
    return session.waitFor("the rows " + shown, [&] { return rowTexts() == expected; });
  }
  // Nothing hides the pinned panel while the test clicks outside it or a program starts.
  ::testing::AssertionResult pin() {
    // A failed click is passed on unchanged; otherwise the pin counts as taken only once the pin's
    // tip reads the unpin wording.
    if (auto clicked = session.clickControl("PinIcon"); !clicked) return clicked;
    return pinTipReads(session, "取消固定到桌面");
  }
  ::testing::AssertionResult answer(const std::string& question, const std::string& button) {
    if (auto shown = session.waitMessageBox(question); !shown) return shown;
    // The button is looked up only inside that message box's window, so a same-captioned button
    // elsewhere is not clicked. The dereference relies on the box just having been found.
    if (auto clicked = session.clickButton(button, session.messageBox(question)->xid); !clicked) return clicked;
    return session.waitNoMessageBox(question);
  }
  // Drags `paths` from a stand-in file manager window beside the panel onto the item list;
  // returns what the panel answered the drag source.
  std::string dropOnItemList(const std::vector<fs::path>& paths) {
    const Rect panel = session.panelGeometry();
    const fs::path result = session.root() / "drag-result";
    std::vector<std::string> argv = {LZ_DRAG_SOURCE, result.string(), std::to_string(panel.right() + 40),
                                     std::to_string(panel.y + 40)};
    for (const fs::path& p : paths) argv.push_back(p.string());
    // It gets the session's runtime folder so it shares the panel's XDG_RUNTIME_DIR.
    dragSource = lz::testing::spawnProgram(argv, {"XDG_RUNTIME_DIR=" + (session.root() / "runtime").string()});
    const bool shown = lz::testing::waitUntil(
        [] {
          return !lz::testing::runCapture({"xdotool", "search", "--onlyvisible", "--name", "lz-drag-source"}).empty();
        },
        kWaitMs);
    if (!shown) return "no drag source";
    const Rect list = session.viewport("ItemList");
    session.drag({panel.right() + 70, panel.y + 70}, list.centre());
    // The source writes the panel's answer as the first line of the result file; an empty string
    // comes back when nothing is written within kWaitMs.
    std::string answered;
    lz::testing::waitUntil(
        [&] {
          std::ifstream in(result);
          std::getline(in, answered);
          return !answered.empty();
        },
        kWaitMs);
    return answered;
  }

  lz::testing::Spawned dragSource;
};

TEST_F(FilesE2E, FolderTabsOpenDocumentsByTypeAndAskBeforeProgramsAndLaunchers) {
  seedFolderTabs({{"docs", "stick/docs"}});
  // A USB stick (FAT): every file carries mode 755.
  const fs::path pdf = file("stick/docs/manual.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 0755);
  const fs::path ran = session.root() / "script-ran";
  file("stick/docs/build.sh", "#!/bin/sh\ntouch '" + ran.string() + "'\n", 0755);
  const fs::path launched = session.root() / "launcher-ran";
  const fs::path tool = file("bin/tool", "#!/bin/sh\ntouch '" + launched.string() + "'\n", 0755);
  const fs::path entry = file("stick/docs/tool.desktop",
                              "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + tool.string() + "\n", 0644);
  file("stick/docs/.secret", "read-only dotfile", 0444);
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(pin());
  ASSERT_TRUE(tabShows(session, "docs", "ItemList"));
  // Only manual.pdf, build.sh and tool.desktop count; the 0444 dotfile must not be listed.
  ASSERT_TRUE(session.waitFor("three documents, the dotfile hidden", [&] { return rowTexts().size() == 3; }));
  for (const std::string& name : rowTexts()) EXPECT_NE(name, ".secret");

  // The document opens with the desktop's application, without a question.
  ASSERT_TRUE(session.doubleClickRow("ItemList", "manual.pdf"));
  ASSERT_TRUE(session.waitLaunch("xdg-open", pdf.string()));
  EXPECT_FALSE(session.messageBox("是否运行此程序？"));

  // The script asks first and runs only on "是".
  ASSERT_TRUE(session.doubleClickRow("ItemList", "build.sh"));
  ASSERT_TRUE(answer("是否运行此程序？", "否"));
  // After 否 the script's marker file must not appear for 1.5 s; only then is 是 tried.
  EXPECT_TRUE(session.staysFalse([&] { return fs::exists(ran); }, 1500)) << "the script ran after 否";
  ASSERT_TRUE(session.doubleClickRow("ItemList", "build.sh"));
  ASSERT_TRUE(answer("是否运行此程序？", "是"));
  EXPECT_TRUE(session.waitFor("the script to run", [&] { return fs::exists(ran); }));

  // An untrusted launcher asks once; trusted, it carries its execute bit and runs.
  ASSERT_TRUE(session.doubleClickRow("ItemList", "tool.desktop"));
  ASSERT_TRUE(answer("此启动器不受信任，是否信任并运行它？", "是"));
  EXPECT_TRUE(session.waitFor("the launcher's program to run", [&] { return fs::exists(launched); }));
  // Trusting the launcher must have set the owner execute bit on the .desktop file, which was
  // created 0644.
  EXPECT_NE(fs::status(entry).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The marker is removed so the second run proves itself independently.
  fs::remove(launched);
  ASSERT_TRUE(session.doubleClickRow("ItemList", "tool.desktop"));
  EXPECT_TRUE(session.waitFor("the launcher to run without a question", [&] { return fs::exists(launched); }));
  EXPECT_FALSE(session.messageBox("此启动器不受信任，是否信任并运行它？"));
}

TEST_F(FilesE2E, FoldersWithDotsLinksAndProgramsDroppedOnTheToolsTab) {
  const fs::path project = session.createFolder("home/zhang.san/工程");
  // A launcher of the user's names the program's picture: a red square.
  const fs::path viewer = file("opt/viewer-1.2/myviewer", "#!/bin/sh\n", 0755);
  const fs::path red = session.root() / "red.png";
  int converted = -1;
  // ImageMagick draws a 32x32 pure red PNG; its exit code must be 0 or the icon check below would
  // mean nothing.
  lz::testing::runCapture({"convert", "-size", "32x32", "xc:#FF0000", red.string()}, &converted);
  ASSERT_EQ(converted, 0);
  // Placed in the applications folder under the session's HOME; the dropped myviewer program is
  // expected to take this launcher's Icon.
  file("home/.local/share/applications/myviewer.desktop",
       "[Desktop Entry]\nType=Application\nName=My Viewer\nExec=myviewer %F\nIcon=" + red.string() + "\n");
  // A Windows shell link whose target is D:\Apps\edit.exe.
  std::string link(76, '\0');
  link[0] = 0x4C;
  const unsigned char clsid[] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  std::copy(std::begin(clsid), std::end(clsid), link.begin() + 4);
  link[20] = 2;  // HasLinkInfo
  std::string info(28, '\0');
  info[4] = 0x1C, info[8] = 1, info[16] = 28, info[24] = 45;
  info += std::string("D:\\Apps\\edit.exe") + '\0' + '\0';
  // The first byte is written last so it counts the whole block after the target is appended: 28 +
  // 16 characters + 2 NULs = 46.
  info[0] = static_cast<char>(info.size());
  const fs::path lnk = file("home/Editor.lnk", link + info);

  ASSERT_TRUE(session.start());
  ASSERT_TRUE(pin());
  ASSERT_TRUE(tabShows(session, "工具栏", "ItemList"));
  // A folder, a shell link and a program are dropped together; the rows below expect the folder's
  // name, the link target's base name and the program's name.
  EXPECT_EQ(dropOnItemList({project, lnk, viewer}), "copy");  // never a move: the source keeps its files
  // After the four rows the program keeps for its own tools.
  ASSERT_TRUE(rowsAre({"*图片尺寸改变器", "*Tabvelo", "*音乐下载", "*万能格式转换", "工程", "edit", "myviewer"}));
  EXPECT_TRUE(fs::exists(project));

  // The program's row shows its launcher's picture.
  const auto row = session.row("ItemList", "myviewer");
  ASSERT_TRUE(row);
  // The icon is sampled at the row's horizontal centre, 20 px below its top; the 4x4 crop starts 2
  // px up and left so the point lies in its middle.
  const Point icon{row->rect.centre().x, row->rect.y + 20};
  const std::string pixels =
      lz::testing::runCapture({"import", "-window", "root", "-depth", "8", "-crop",
                               "4x4+" + std::to_string(icon.x - 2) + "+" + std::to_string(icon.y - 2), "txt:-"});
  EXPECT_NE(pixels.find("#FF0000"), std::string::npos) << pixels;
}

TEST_F(FilesE2E, SizesSortAsNumbers) {
  seedFolderTabs({{"docs", "docs"}});
  file("docs/six.txt", "123456");
  const fs::path mid = file("docs/photo.jpg", "");
  const fs::path big = file("docs/video.mkv", "");
  // 900 << 10 is 921600 bytes and 5 << 30 is 5368709120 bytes; compared as text, "5368709120"
  // would sort below "921600" and "6", so only a numeric sort gives the order checked below.
  fs::resize_file(mid, 900 << 10);
  fs::resize_file(big, 5ULL << 30);  // sparse: no disk space taken
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "docs", "ItemList"));
  ASSERT_TRUE(session.waitFor("three documents", [&] { return rowTexts().size() == 3; }));
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("详细信息显示方式"));
  ASSERT_TRUE(session.waitFor("the detail view", [&] {
    const auto view = session.widget("ItemListDetailView");
    return view && view->visible;
  }));
  // Wider, so the size column shows (a user drags the corner).
  const auto grip = session.widget("SizeGrip");
  ASSERT_TRUE(grip);
  const int widthBefore = session.panelGeometry().w;
  // The grip is dragged 260 px right; the waits accept any gain over 200 px and a viewport wider
  // than 520 px, enough for the column that ends at 510.
  session.drag(grip->rect.centre(), {grip->rect.centre().x + 260, grip->rect.centre().y});
  ASSERT_TRUE(session.waitFor("the wider panel", [&] { return session.panelGeometry().w > widthBefore + 200; }));
  ASSERT_TRUE(session.waitFor("room for the size column", [&] { return session.viewport("ItemList").w > 520; }));

  // The header lies just above the rows; "文档大小" spans 410..510 after 180, 130 and 100.
  // The two clicks lie apart, so they are two clicks and not one double click.
  const Rect rows = session.viewport("ItemList");
  session.click({rows.x + 430, rows.y - 8});
  EXPECT_TRUE(rowsAre({"video.mkv", "photo.jpg", "six.txt"}));  // descending first
  session.click({rows.x + 490, rows.y - 8});
  EXPECT_TRUE(rowsAre({"six.txt", "photo.jpg", "video.mkv"}));
}

TEST_F(FilesE2E, SixFolderTabsAreEachOneClickAwayAtTheDefaultSize) {
  seedFolderTabs(
      {{"文档", "t/1"}, {"下载", "t/2"}, {"图片", "t/3"}, {"音乐", "t/4"}, {"工程资料", "t/5"}, {"桌面", "t/6"}});
  ASSERT_TRUE(session.start());
  const auto bar = session.widget("WorkspaceTabs");
  ASSERT_TRUE(bar);
  std::vector<TabInfo> tabs = session.tabs();
  // Ten tabs: the six seeded folder tabs plus four others.
  ASSERT_EQ(tabs.size(), 10u);
  for (const TabInfo& tab : tabs) {
    EXPECT_TRUE(tab.visible) << tab.caption;
    // Each tab must lie vertically inside the bar, so none is wrapped onto a row below it.
    EXPECT_GE(tab.rect.y, bar->rect.y) << tab.caption;
    EXPECT_LE(tab.rect.bottom(), bar->rect.bottom()) << tab.caption << " lies below the bar";
  }
  // Each tab, the last first, becomes current with one click.
  for (auto it = tabs.rbegin(); it != tabs.rend(); ++it) {
    session.click(it->rect.centre());
    ASSERT_TRUE(session.waitFor("tab " + std::to_string(it->index) + " (" + it->caption + ") to be current",
                                [&] { return session.currentTab() == it->index; }));
  }
}

TEST_F(FilesE2E, APastedCopyKeepsItsModificationTime) {
  seedFolderTabs({{"a", "a"}, {"b", "b"}});
  const fs::path old = file("a/old.txt", "old");
  // Both the access and the modification time are set to 1000000000 seconds; only the latter is
  // checked.
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001-09-09
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(tabShows(session, "a", "ItemList"));
  // Button 3, a right click on the row, opens the item menu.
  ASSERT_TRUE(session.clickRow("ItemList", "old.txt", 3));
  ASSERT_TRUE(session.waitMenu("ItemMenu"));
  ASSERT_TRUE(session.chooseMenuItem("复制文档"));
  ASSERT_TRUE(tabShows(session, "b", "ItemList"));
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("粘贴"));
  const fs::path copy = session.root() / "b/old.txt";
  ASSERT_TRUE(session.waitFor("the copy", [&] { return fs::exists(copy); }));
  // The folder b was empty, so its only row must be the pasted copy.
  ASSERT_TRUE(rowsAre({"old.txt"}));
  struct stat info {};
  ASSERT_EQ(stat(copy.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
}

TEST_F(FilesE2E, TheFileDialogSpeaksChinese) {
  ASSERT_TRUE(session.start());
  ASSERT_TRUE(openItemMenu(session));
  ASSERT_TRUE(session.chooseMenuItem("添加工具(&X)"));
  ASSERT_TRUE(session.waitWindow("QFileDialog"));
  const auto dialog = session.window("QFileDialog");
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(session.waitFor("the buttons 打开 and 取消", [&] {
    // The open button may show with or without its (O) accelerator suffix, so either caption is
    // accepted.
    return (!session.find("打开").empty() || !session.find("打开(O)").empty()) && !session.find("取消").empty();
  }));
  // No English Cancel button may be shown alongside the Chinese one.
  EXPECT_TRUE(session.find("Cancel").empty());
  ASSERT_TRUE(session.clickButton("取消", dialog->xid));
  EXPECT_TRUE(session.waitNoWindow("QFileDialog"));
}

}  // namespace
}  // namespace lz::e2e
