/*
 * Tests the item list the workspace shows under each tab. It covers captions and tooltips,
 * detail-view columns, folder rows with icons and details, tools rows, the item menu, drag and
 * header reordering, and launching with its questions. It also covers large folders filled in
 * batches. WorkspaceFixture provides the workspace over fakes, plus helpers such as column(),
 * select() and addTool(). For batched fills, PostedTasks stands in for the event loop: the worker
 * posts tasks and the test runs them until a condition holds, so batch order, row edits and late
 * details can be checked.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>

#include "WorkspaceFixture.h"
#include "workspace/ClipboardFiles.h"

namespace lz {
namespace {

using ItemList = WorkspaceFixture;

TEST_F(ItemList, TabOrderCaptionsAndFolderTabTest) {
  // Assigning folderTabs directly adds tabs 3 and 4 without touching the config, and the
  // add-folder tab follows at 5.
  workspace.folderTabs() = {{"A", "/a"}, {"B", "/b"}};
  EXPECT_EQ(workspace.tabCount(), 6);
  const std::vector<std::string> captions = {"工具栏", "备忘录", "搜索", "A", "B", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(workspace.tabCaption(i), captions[static_cast<std::size_t>(i)]);
  EXPECT_EQ(workspace.tabTooltip(0), "常用的工具选择夹，可以拖拽添加应用，双击打开应用。");
  EXPECT_EQ(workspace.tabTooltip(4), "B的文件夹，可以拖拽、复制、粘贴、删除文档，双击打开文档。");
  EXPECT_EQ(workspace.tabTooltip(5), "添加新的文档夹，");
  const bool folder[] = {false, false, false, true, true, false};
  for (int i = 0; i < 6; ++i) {
    // The tab change fills the list; a folder tab on a missing directory would remove itself.
    workspace.folderTabs() = {{"A", "/"}, {"B", "/"}};
    workspace.setCurrentTab(i);
    EXPECT_EQ(workspace.isFolderTabCurrent(), folder[i]) << i;
  }
}

TEST_F(ItemList, ColumnsAfterSwitchingTabsInDetailView) {
  TempDir dir;
  dir.file("a.txt");
  addTool("edit", "/apps/edit");
  workspace.folderTabs() = {{"Docs", dir.path.string()}};
  workspace.showDetailView();
  auto titles = [&] {
    std::vector<std::pair<std::string, int>> result;
    for (const auto& c : workspace.list().columns) result.emplace_back(c.title, c.width);
    return result;
  };
  // Each pair is a column title and width. The folder layout has five columns, the last an empty
  // zero-width column that holds the row's picture number.
  const std::vector<std::pair<std::string, int>> toolsColumns = {{"应用名称", 180}, {"应用所在目录", 300}};
  const std::vector<std::pair<std::string, int>> folderColumns = {
      {"应用名称", 180}, {"应用所在目录", 130}, {"创建时间", 100}, {"文档大小", 100}, {"", 0}};
  // Two rounds show the columns are rebuilt on each switch, not added to.
  for (int round = 0; round < 2; ++round) {
    workspace.setCurrentTab(kToolsTab);
    EXPECT_EQ(titles(), toolsColumns);
    workspace.setCurrentTab(3);
    EXPECT_EQ(titles(), folderColumns);
  }
  // Icon view keeps two columns.
  workspace.showIconView();
  EXPECT_EQ(titles().size(), 2u);
  EXPECT_EQ(column(0), std::vector<std::string>{"a.txt"});
}

TEST_F(ItemList, FolderRowsListFilesOnlyAndSkipHiddenOnes) {
  TempDir dir;
  dir.file("a.txt", "12345");
  dir.file("b.doc");
  dir.file("c.txt");
  dir.file("d");
  dir.dir("sub");
  dir.file(".hidden");  // hidden + archive = 34: left out
  const std::string readOnlyHidden = dir.file(".readonly");
  chmod(readOnlyHidden.c_str(), 0444);  // 35: a dotfile all the same, left out too
  icons.typeIcons[".txt"] = RgbaImage(32, 32, argb(255, 0, 0, 200));
  workspace.folderTabs() = {{"Docs", dir.path.string()}};
  workspace.showDetailView();
  workspace.setCurrentTab(3);

  std::vector<std::string> names = column(0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.doc", "c.txt", "d"}));
  EXPECT_EQ(icons.typeLookups, 3);  // one per extension: "", ".txt", ".doc"
  const auto& list = workspace.list();
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const ItemRow& row = list.rows[i];
    // Each row gets its own picture index in listed order; the item value repeats it, and column 4
    // holds it as text.
    EXPECT_EQ(row.picture, static_cast<int>(i));
    EXPECT_EQ(row.itemValue, row.picture);
    EXPECT_EQ(row.text(4), std::to_string(i));
    // Column 1 holds a time in the 19-character style-2 form.
    EXPECT_EQ(row.text(1).size(), std::string("2024-03-05 14:07:09").size());
    if (row.text(0) == "a.txt") {
      // Column 3 is the size in bytes.
      EXPECT_EQ(row.text(3), "5");
    }
  }
  // There is one picture slot per row, and the two .txt slots hold the same cached image.
  EXPECT_EQ(list.pictures.size(), 4);
  // Pictures are cached per extension: both .txt rows share one.
  const ItemRow* a = &*std::find_if(list.rows.begin(), list.rows.end(), [](auto& r) { return r.text(0) == "a.txt"; });
  const ItemRow* c = &*std::find_if(list.rows.begin(), list.rows.end(), [](auto& r) { return r.text(0) == "c.txt"; });
  EXPECT_EQ(list.pictures.at(a->picture), list.pictures.at(c->picture));
  // The .txt image came from the type-icon fake, not the generic document picture.
  EXPECT_NE(list.pictures.at(a->picture), pictures.documentPicture());
}

TEST_F(ItemList, FolderSpecialCases) {
  TempDir dir;
  dir.dir("only/sub1");
  dir.dir("only/sub2");
  workspace.folderTabs() = {{"Only", dir.path.string() + "/only"}, {"Gone", dir.path.string() + "/gone"}};
  // The config is written so that Gone's removal can be checked against the file.
  std::ofstream(config, std::ios::binary) << "[wenjianjia]\r\nOnly=" << dir.path.string() << "/only\r\nGone=/x\r\n";
  // A folder that holds only subdirectories shows no rows.
  workspace.setCurrentTab(3);
  EXPECT_TRUE(workspace.list().rows.empty());

  addTool("edit", "/apps/edit");
  int tabChanges = 0;
  workspace.onTabsChanged = [&] { ++tabChanges; };
  // Entering Gone asks about the missing folder, removes the tab and its key, and falls back to
  // the tools tab, which it fills.
  workspace.setCurrentTab(4);
  EXPECT_EQ(workspace.currentTab(), kToolsTab);
  EXPECT_EQ(workspace.folderTabs().size(), 1u);
  std::ifstream in(config, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "[wenjianjia]\r\nOnly=" + dir.path.string() + "/only\r\n");  // the key went with the tab
  EXPECT_EQ(tabChanges, 1);
  EXPECT_EQ(column(0), std::vector<std::string>{"edit"});
  // Removed only after the question about the missing folder, answered 删除标签 here.
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(ui.messages()[0].starts_with(kFolderMissing)) << ui.messages()[0];
}

TEST_F(ItemList, ToolsRowsPictures) {
  workspace.fillItemList();
  const auto folder = pictures.folderPicture();
  addTool("plain", "/a");
  // Icon bytes that are not a picture fall back to the folder picture in slot 0.
  addTool("garbage", "/b", {1, 2, 3});
  addTool("icon", "/c", *pictures.documentPicture());
  workspace.fillItemList();
  const auto& list = workspace.list();
  // Slot 0 holds the folder picture, and only the valid icon adds a slot, 1.
  EXPECT_EQ(list.pictures.at(0), folder);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0].picture, 0);
  EXPECT_EQ(list.rows[1].picture, 0);  // not a picture: the folder picture
  EXPECT_EQ(list.rows[2].picture, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.rows[static_cast<std::size_t>(i)].itemValue, i);
}

TEST_F(ItemList, ItemMenuComposition) {
  using enum MenuItemId;
  const MenuItemId items[] = {Open, Copy, Cut, New, AddTool, AddFolder, Rename, Delete, DeleteAll, OpenFolder};
  // Columns: tools with a row, tools without, folder with a row, folder without.
  const bool table[][4] = {
      {1, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}, {1, 1, 0, 0},
      {1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 1, 1},
  };
  // The arguments are the tab kind, whether a row is selected, the selected tool's path and the
  // folder path.
  const ItemMenuState states[] = {
      composeItemMenu(ItemTabKind::Tools, true, "/d/Apps/edit.exe", ""),
      composeItemMenu(ItemTabKind::Tools, false, "", ""),
      composeItemMenu(ItemTabKind::Folder, true, "", "/d/Docs"),
      composeItemMenu(ItemTabKind::Folder, false, "", "/d/Docs"),
  };
  for (std::size_t i = 0; i < std::size(items); ++i)
    for (std::size_t c = 0; c < 4; ++c)
      EXPECT_EQ(states[c].enabled.at(items[i]), table[i][c]) << menuItem(items[i]).name << " column " << c;
  for (const auto& state : states) {
    EXPECT_FALSE(state.enabled.contains(Paste));
    EXPECT_FALSE(state.enabled.contains(IconView));
  }
  EXPECT_EQ(states[0].openFolderCaption, "打开应用所在目录(/d/Apps/edit.exe)");
  // The tools tab with no row gives no caption at all.
  EXPECT_FALSE(states[1].openFolderCaption);
  EXPECT_EQ(states[3].openFolderCaption, "打开项目所在目录(/d/Docs)");
  EXPECT_EQ(composeItemMenu(ItemTabKind::Tools, true, "/run/file/Kavrin/pelu.dll", "").openFolderCaption,
            "打开应用所在目录(/run/file/Kavrin)");

  addTool("edit", "/d/Apps/edit.exe");
  workspace.fillItemList();
  workspace.selectRow(0);
  EXPECT_EQ(workspace.itemMenuState().openFolderCaption, "打开应用所在目录(/d/Apps/edit.exe)");
}

TEST_F(ItemList, DragToReorderMovesWholeRowsUntilTheNextFill) {
  for (int i = 0; i < 7; ++i) addTool("t" + std::to_string(i), "/apps/t" + std::to_string(i));
  workspace.fillItemList();
  workspace.selectRow(5);
  workspace.dragPressed();
  // Pressing and then moving over the pressed row already shows the move cursor.
  EXPECT_EQ(workspace.dragMoved(true, 5), DragCursor::Move);
  workspace.dragMoved(true, 3);
  workspace.dragMoved(true, 1);
  workspace.dragReleased();
  // Row 5 moved to row 1, the rows in between shifted down by one, and the selection followed the
  // moved row.
  EXPECT_EQ(column(0), (std::vector<std::string>{"t0", "t5", "t1", "t2", "t3", "t4", "t6"}));
  EXPECT_EQ(workspace.list().selected, 1);
  workspace.launchSelectedItem();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"/apps/t5"});  // the row kept its record

  // A move with the button up ends the drag without moving anything.
  workspace.dragPressed();
  workspace.dragMoved(true, 0);
  EXPECT_EQ(workspace.dragMoved(false, 4), DragCursor::Default);
  workspace.dragReleased();
  EXPECT_EQ(column(0)[1], "t5");

  workspace.setCurrentTab(kToolsTab);
  // Switching tabs refills from the records, so the dragged order is lost.
  EXPECT_EQ(column(0), (std::vector<std::string>{"t0", "t1", "t2", "t3", "t4", "t5", "t6"}));
}

TEST_F(ItemList, HeaderClicksShareOneDirectionAndMoveWholeRows) {
  addTool("b", "/apps/b");
  addTool("A", "/apps/A");
  addTool("c", "/apps/c");
  workspace.fillItemList();
  workspace.headerClicked(0);  // icon view: no sort
  EXPECT_EQ(column(0), (std::vector<std::string>{"b", "A", "c"}));
  workspace.showDetailView();
  workspace.headerClicked(0);
  // The first click in detail view sorts descending.
  EXPECT_EQ(column(0), (std::vector<std::string>{"c", "b", "A"}));
  workspace.headerClicked(1);  // another column continues the same toggle: ascending
  EXPECT_EQ(column(0), (std::vector<std::string>{"A", "b", "c"}));
  workspace.selectRow(0);
  workspace.launchSelectedItem();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"/apps/A"});

  TempDir dir;
  dir.file("x.txt", "1");
  dir.file("y.doc", "333");
  dir.file("z.bin", "22");
  workspace.folderTabs() = {{"Docs", dir.path.string()}};
  workspace.setCurrentTab(3);
  workspace.headerClicked(3);  // third click of the run: descending
  // Sizes of 3, 2 and 1 bytes, in descending order.
  EXPECT_EQ(column(0), (std::vector<std::string>{"y.doc", "z.bin", "x.txt"}));
  // Each picture number moves with its row through the sort.
  for (const auto& row : workspace.list().rows) EXPECT_EQ(std::to_string(row.picture), row.text(4));
}

TEST_F(ItemList, LaunchingFromFolderTabAndEmptySpace) {
  TempDir dir;
  dir.file("report.txt");
  workspace.folderTabs() = {{"Docs", dir.path.string()}};
  workspace.setCurrentTab(3);
  workspace.launchSelectedItem();  // no row: nothing opened, the window still hides
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_EQ(hides, 1);
  workspace.selectRow(0);
  workspace.launchSelectedItem();
  EXPECT_EQ(shell.opened, std::vector<std::string>{dir.path.string() + "/report.txt"});
  // openContainingFolder opens the tab's directory and hides the window again.
  workspace.openContainingFolder();
  EXPECT_EQ(shell.opened.back(), dir.path.string());
  EXPECT_EQ(hides, 2);
}

// Opens the single file of a folder tab and tells what was asked and what was opened.
struct LaunchOutcome {
  std::vector<std::string> questions;
  bool opened = false;
};

TEST_F(ItemList, FolderTabsOpenDocumentsAndAskBeforePrograms) {
  struct Case {
    const char* name;
    const char* content;
    bool executable;
    const char* contentType;
    std::deque<int> answers;
    LaunchOutcome expected;
  };
  const std::string run = "是否运行此程序？";
  const std::string trust = "此启动器不受信任，是否信任并运行它？";
  // The execute bit alone does not make a program; the pdf opens directly. A script, ELF or
  // AppImage asks whether to run it, and a .desktop file without its execute bit asks whether to
  // trust it. A No answer opens nothing.
  const Case cases[] = {
      {"manual.pdf", "%PDF-1.4", true, "application/pdf", {}, {{}, true}},  // 755 on a USB stick
      {"notes.txt", "#!", false, "", {}, {{}, true}},
      {"build.sh", "#!/bin/sh\n", true, "application/x-shellscript", {kAnswerNo}, {{run}, false}},
      {"build.sh", "#!/bin/sh\n", true, "application/x-shellscript", {kAnswerYes}, {{run}, true}},
      {"viewer",
       "\x7F"
       "ELF",
       true,
       "application/x-executable",
       {kAnswerYes},
       {{run}, true}},
      {"Krita.AppImage", "AI", true, "application/vnd.appimage", {kAnswerNo}, {{run}, false}},
      {"tool.desktop", "[Desktop Entry]\nExec=tool\n", false, "", {kAnswerNo}, {{trust}, false}},
      {"tool.desktop", "[Desktop Entry]\nExec=tool\n", false, "", {kAnswerYes}, {{trust}, true}},
      {"mine.desktop", "[Desktop Entry]\nExec=tool\n", true, "", {}, {{}, true}},  // trusted already
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The third argument of dir.file sets the execute bit.
    const std::string path = dir.file(c.name, c.content, c.executable);
    shell.contentTypes[path] = c.contentType;
    shell.opened.clear();
    ui.shown.clear();
    ui.messageAnswers = c.answers;
    workspace.folderTabs() = {{"Docs", dir.path.string()}};
    workspace.setCurrentTab(3);
    workspace.selectRow(0);
    workspace.launchSelectedItem();
    EXPECT_EQ(ui.messages(), c.expected.questions) << c.name;
    EXPECT_EQ(shell.opened, c.expected.opened ? std::vector<std::string>{path} : std::vector<std::string>{}) << c.name;
    // Auto-hide is enabled again after every case, asked or not.
    EXPECT_TRUE(autoHide.enabled()) << c.name;
  }
  // A launcher trusted once carries its execute bit: it is not asked about again.
  TempDir dir;
  const std::string entry = dir.file("tool.desktop", "[Desktop Entry]\nExec=tool\n");
  workspace.folderTabs() = {{"Docs", dir.path.string()}};
  shell.opened.clear();
  ui.shown.clear();
  ui.messageAnswers = {kAnswerYes};
  for (int i = 0; i < 2; ++i) {
    workspace.setCurrentTab(3);
    workspace.selectRow(0);
    workspace.launchSelectedItem();
  }
  // Answering Yes set the execute bit on the launcher, so the second launch asked nothing.
  EXPECT_EQ(access(entry.c_str(), X_OK), 0);
  EXPECT_EQ(shell.opened.size(), 2u);
  EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(ItemList, ToolsTabStartsProgramsDirectlyButAsksAboutUntrustedLaunchers) {
  TempDir dir;
  const std::string script = dir.file("build.sh", "#!/bin/sh\n", true);
  const std::string entry = dir.file("tool.desktop", "[Desktop Entry]\nExec=tool\n");
  addTool("build", script);
  addTool("tool", entry);
  workspace.fillItemList();
  workspace.selectRow(0);
  workspace.launchSelectedItem();
  // On the tools tab an executable script opens without a question.
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(shell.opened, std::vector<std::string>{script});
  ui.messageAnswers = {kAnswerNo};
  workspace.selectRow(1);
  workspace.launchSelectedItem();
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"此启动器不受信任，是否信任并运行它？"});
  EXPECT_EQ(shell.opened.size(), 1u);
  // The No answer leaves the launcher without its execute bit.
  EXPECT_NE(access(entry.c_str(), X_OK), 0);
}

TEST_F(ItemList, FolderColumnsSortSizesAsNumbersAndTimesAsTimes) {
  TempDir dir;
  // Makes a file of the given size and sets both its access and modification times to the given
  // second.
  auto sized = [&](const char* name, off_t size, std::time_t modified) {
    const std::string path = dir.file(name, "");
    ASSERT_EQ(truncate(path.c_str(), size), 0);  // sparse: no disk space taken
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  sized("six.txt", 6, 1709647629);            // 2024-03-05
  sized("video.mkv", 5LL << 30, 978307200);   // 2001-01-01
  sized("photo.jpg", 900 << 10, 1709600000);  // 2024-03-05, earlier that day
  sized("copy.txt", 6, 1000000000);           // 2001-09-09; same size as six.txt
  workspace.folderTabs() = {{"Docs", dir.path.string()}};
  workspace.showDetailView();
  workspace.setCurrentTab(3);
  std::vector<std::string> sixes;  // the two 6-byte files in their listed order
  for (const std::string& name : column(0))
    if (name == "six.txt" || name == "copy.txt") sixes.push_back(name);

  workspace.headerClicked(3);                                                          // descending
  EXPECT_EQ(column(3), (std::vector<std::string>{"5368709120", "921600", "6", "6"}));  // texts stay byte counts
  // Equal keys keep the rule of the list sort: the reverse of their order before.
  EXPECT_EQ(column(0), (std::vector<std::string>{"video.mkv", "photo.jpg", sixes[1], sixes[0]}));
  workspace.headerClicked(3);  // ascending
  // Ascending reverses the equal pair once more, which puts the two 6-byte files back in their
  // listed order.
  EXPECT_EQ(column(0), (std::vector<std::string>{sixes[0], sixes[1], "photo.jpg", "video.mkv"}));

  workspace.headerClicked(1);  // descending by last write
  // six.txt is later on 2024-03-05 than photo.jpg, and copy.txt (2001-09) is newer than video.mkv
  // (2001-01).
  EXPECT_EQ(column(0), (std::vector<std::string>{"six.txt", "photo.jpg", "copy.txt", "video.mkv"}));
  for (const auto& row : workspace.list().rows) EXPECT_EQ(std::to_string(row.picture), row.text(4));
}

// ---- large folders and single-row updates ----

// The event loop of a test: tasks posted from the fill's worker wait here until run.
struct PostedTasks {
  // Guards tasks: the worker posts from its own thread while the test thread takes tasks off the
  // front.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::function<void()>> tasks;

  // Returns the function the workspace posts through; it queues the task and wakes runUntil.
  std::function<void(std::function<void()>)> poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex);
      tasks.push_back(std::move(task));
      arrived.notify_all();
    };
  }
  // Runs posted tasks until `done` holds; false when the worker stopped posting.
  bool runUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        // Waits up to 10 seconds for a task, so a worker that stopped posting before done() held
        // fails the test instead of hanging it.
        if (!arrived.wait_for(lock, std::chrono::seconds(10), [this] { return !tasks.empty(); })) return false;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      // Runs the task outside the lock, so the worker can go on posting meanwhile.
      task();
    }
    return true;
  }
};

// Every column of every row, keyed by name: what a fill read at once shows.
std::map<std::string, std::vector<std::string>> rowsByName(const ItemListData& list) {
  std::map<std::string, std::vector<std::string>> rows;
  for (const ItemRow& row : list.rows) {
    std::vector<std::string> texts = row.texts;
    if (texts.size() > 4) texts[4].clear();  // the picture number differs from fill to fill
    rows[row.text(0)] = texts;
  }
  return rows;
}

TEST_F(ItemList, ALargeFolderShowsItsFirstScreenAtOnceAndTheRestInOrder) {
  TempDir dir;
  // The 3000 files alternate .png and .txt and hold 0 to 6 bytes (i % 7); sub and .hidden must not
  // appear.
  for (int i = 0; i < 3000; ++i) dir.file("f" + std::to_string(i) + (i % 2 ? ".txt" : ".png"), std::string(i % 7, 'x'));
  dir.dir("sub");
  dir.file(".hidden");
  PostedTasks loop;
  for (const bool detail : {false, true}) {
    // The order is the file system's, the same as a fill read at once.
    workspace.setEventLoopPoster(nullptr);
    if (detail) workspace.showDetailView();
    workspace.folderTabs() = {{"Big", dir.path.string()}};
    workspace.setCurrentTab(kFirstFolderTab);
    const auto whole = column(0);
    const auto wholeRows = rowsByName(workspace.list());
    ASSERT_EQ(whole.size(), 3000u);

    workspace.setEventLoopPoster(loop.poster());
    std::vector<ListEdit> edits;
    workspace.onListEdited = [&](const ListEdit& edit) { edits.push_back(edit); };
    workspace.fillItemList();
    // With a poster set, fillItemList returns after the first screenful, and the rest arrives
    // through posted tasks.
    const std::size_t firstScreen = workspace.list().rows.size();
    EXPECT_GT(firstScreen, 0u);
    EXPECT_LT(firstScreen, 3000u);
    // isFilling turns false once every batch and every detail has been applied.
    ASSERT_TRUE(loop.runUntil([&] { return !workspace.isFilling(); }));
    EXPECT_EQ(column(0), whole);
    // The rows arrive in order; the detail view's details follow for rows already listed.
    std::size_t appended = firstScreen;
    bool detailsBegan = false;
    // Appended edits must run without gaps from firstScreen to 3000, all before any Changed edit.
    // Changed edits occur only in detail view and cover rows already appended.
    for (const ListEdit& edit : edits) {
      if (edit.kind == ListEdit::Kind::Changed) {
        EXPECT_TRUE(detail);
        EXPECT_LE(static_cast<std::size_t>(edit.row + edit.count), appended);
        detailsBegan = true;
        continue;
      }
      EXPECT_EQ(edit.kind, ListEdit::Kind::Appended);
      EXPECT_FALSE(detailsBegan);
      EXPECT_EQ(edit.row, static_cast<int>(appended));
      appended += static_cast<std::size_t>(edit.count);
    }
    EXPECT_EQ(appended, 3000u);
    EXPECT_EQ(detailsBegan, detail);
    EXPECT_EQ(rowsByName(workspace.list()), wholeRows);  // every detail arrived, and the right one
    // Cleared so the handler, which refers to edits, does not outlive this round.
    workspace.onListEdited = nullptr;
  }
}

TEST_F(ItemList, RowsListedBeforeTheirDetailsGetThemWhenShownSortedOrEdited) {
  TempDir dir;
  for (int i = 0; i < 3000; ++i) dir.file("f" + std::to_string(i) + ".txt", std::string(i % 11, 'x'));
  workspace.showDetailView();
  workspace.folderTabs() = {{"Big", dir.path.string()}};
  workspace.setCurrentTab(kFirstFolderTab);
  const auto whole = rowsByName(workspace.list());
  const auto detailsOf = [&](std::size_t row) {
    std::vector<std::string> texts = workspace.list().rows[row].texts;
    texts[4].clear();
    return texts;
  };

  PostedTasks loop;
  workspace.setEventLoopPoster(loop.poster());
  workspace.fillItemList();
  const std::size_t firstScreen = workspace.list().rows.size();
  // isListing ends once every name is listed, which can come before their details.
  ASSERT_TRUE(loop.runUntil([&] { return !workspace.isListing(); }));
  ASSERT_EQ(workspace.list().rows.size(), 3000u);
  // A row the view shows before its details arrived looks them up itself.
  const std::size_t late = workspace.list().rows.size() - 1;
  ASSERT_TRUE(workspace.list().rows[late].detailsPending);
  // completeRowDetails looks up the last row's details directly, matching what a whole fill shows.
  workspace.completeRowDetails(static_cast<int>(late));
  EXPECT_EQ(detailsOf(late), whole.at(workspace.list().rows[late].text(0)));

  // A delete shifts the rows the worker's details are meant for.
  workspace.selectRow(1);
  ui.messageAnswers = {kAnswerOk};
  // The worker's pending details must still reach the right names, though every row after the
  // deleted one moved up by one.
  workspace.deleteItem();
  ASSERT_EQ(workspace.list().rows.size(), 2999u);
  ASSERT_TRUE(loop.runUntil([&] { return !workspace.isFilling(); }));
  for (std::size_t r = 0; r < workspace.list().rows.size(); ++r) {
    EXPECT_FALSE(workspace.list().rows[r].detailsPending);
    EXPECT_EQ(detailsOf(r), whole.at(workspace.list().rows[r].text(0)));
  }

  // A sort before the details arrived sorts by the real details.
  workspace.fillItemList();
  ASSERT_LT(firstScreen, 3000u);
  ASSERT_TRUE(loop.runUntil([&] { return !workspace.isListing(); }));
  // Sorting while details are pending uses the real sizes: i % 11 gives 0 to 10 bytes.
  workspace.headerClicked(3);  // descending by size
  const auto sizes = column(3);
  EXPECT_EQ(sizes.front(), "10");
  EXPECT_EQ(sizes.back(), "0");
  EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend(),
                             [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
  const auto sorted = column(0);
  ASSERT_TRUE(loop.runUntil([&] { return !workspace.isFilling(); }));  // late details change nothing
  EXPECT_EQ(column(0), sorted);
  EXPECT_EQ(column(3), sizes);
}

TEST_F(ItemList, ANewerFillOrAnotherTabDropsTheBatchesStillUnderWay) {
  TempDir dir;
  for (int i = 0; i < 2000; ++i) dir.file("f" + std::to_string(i));
  addTool("edit", "/apps/edit");
  PostedTasks loop;
  workspace.setEventLoopPoster(loop.poster());
  workspace.folderTabs() = {{"Big", dir.path.string()}};
  workspace.setCurrentTab(kFirstFolderTab);
  // Switching tabs before any batch has run ends the fill.
  workspace.setCurrentTab(kToolsTab);  // before any batch arrived
  EXPECT_FALSE(workspace.isFilling());
  std::lock_guard lock(loop.mutex);
  // Runs the folder's queued batches by hand; the tools list must stay as it is.
  for (auto& task : loop.tasks) task();  // late batches of the folder
  EXPECT_EQ(column(0), std::vector<std::string>{"edit"});
}

TEST_F(ItemList, DocumentOperationsChangeOnlyTheirRows) {
  TempDir folder;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "plan.txt"}) folder.file(name);
  workspace.folderTabs() = {{"Docs", folder.path.string()}};
  workspace.showDetailView();
  workspace.setCurrentTab(kFirstFolderTab);
  // revision counts refills; operations that edit single rows do not raise it.
  const std::uint64_t revision = workspace.list().revision;
  std::vector<ListEdit> edits;
  workspace.onListEdited = [&](const ListEdit& edit) { edits.push_back(edit); };
  const auto rowOf = [&](const std::string& name) {
    const auto names = column(0);
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
  };

  ui.messageAnswers = {kAnswerOk};
  const int b = rowOf("b.txt");
  ASSERT_TRUE(select("b.txt"));
  workspace.deleteItem();
  EXPECT_FALSE(listShows("b.txt"));
  ASSERT_TRUE(select("a.txt"));
  ui.inputAnswers = {std::string("renamed")};
  const int a = rowOf("a.txt");
  // Renaming keeps the extension, so the input "renamed" gives renamed.txt in the same row.
  workspace.renameItem();
  EXPECT_EQ(rowOf("renamed.txt"), a);  // in place, with its details
  EXPECT_EQ(workspace.list().rows[static_cast<std::size_t>(a)].texts.size(), 5u);
  const TempDir elsewhere;
  const std::string pasted = elsewhere.file("pasted.txt", "12345");
  // false means a copy, so the source file stays where it is.
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {pasted}, false));
  workspace.documents().paste();
  EXPECT_EQ(column(0).back(), "pasted.txt");
  EXPECT_EQ(workspace.list().rows.back().text(3), "5");
  // The paste leaves no row selected.
  EXPECT_EQ(workspace.list().selected, -1);

  // select() refills; the operations themselves never did.
  EXPECT_EQ(workspace.list().revision, revision + 2);
  // There are three single-row edits: Removed at b's old row, Changed for the rename, and Appended
  // at row 3, after the delete had left three rows.
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, ListEdit::Kind::Removed);
  EXPECT_EQ(edits[0].row, b);
  EXPECT_EQ(edits[1].kind, ListEdit::Kind::Changed);
  EXPECT_EQ(edits[2].kind, ListEdit::Kind::Appended);
  EXPECT_EQ(edits[2].row, 3);
}

}  // namespace
}  // namespace lz
