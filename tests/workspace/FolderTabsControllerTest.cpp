/*
 * Drives the real main window through the folder-tab controller. It picks a folder, adds a tab and
 * reads it back on a second start, then renames and removes tabs from the tab menu. It also
 * creates, copies, pastes and deletes documents from the item menu. The fixture builds the
 * workspace controller first and the folder controller on its workspace, and tears them down in
 * reverse. The last test round-trips a file list through QtClipboard.
 */
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "WorkspaceFixture.h"
#include "platform/TextCodec.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/linux/QtClipboard.h"
#include "shell/ItemListView.h"
#include "shell/MainWindow.h"
#include "workspace/ClipboardFiles.h"
#include "workspace/FolderTabsController.h"
#include "workspace/WorkspaceController.h"

namespace lz {
namespace {

// The real main window with the workspace and the folder-tab controller over fakes.
struct FolderTabsControllerTest : ::testing::Test {
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  FakeFileIcons icons;
  FakeClipboard clipboard;
  FakeMemoryRecordTable tools{toolsTableLayout()};
  AutoHide autoHide;
  // Platform holds pointers to the fakes above, so they must outlive the workspace built from it.
  Platform platform{.ui = &ui, .processes = &processes, .shell = &shell, .fileIcons = &icons, .clipboard = &clipboard};
  TempDir run;
  MainWindow window;
  std::unique_ptr<WorkspaceController> workspace;
  std::unique_ptr<FolderTabsController> folders;

  // The folder controller is handed the workspace owned by the workspace controller, so it has to
  // be built second.
  void SetUp() override {
    workspace = std::make_unique<WorkspaceController>(window, platform, autoHide, tools, run.path / "config.ini",
                                                      WorkspaceHooks{});
    folders = std::make_unique<FolderTabsController>(window, workspace->workspace());
    window.show();
  }
  void TearDown() override {
    folders.reset();  // before the workspace it points into
    workspace.reset();
  }

  QTabWidget* tabs() { return window.workspaceTabs(); }
  QStringList captions() {
    QStringList result;
    for (int i = 0; i < tabs()->count(); ++i) result << tabs()->tabText(i);
    return result;
  }
  // Enables the action before triggering it, so the handler runs whatever enabled state the menu
  // logic left the action in.
  void trigger(MenuItemId id) {
    QAction* item = window.menuItem(id);
    ASSERT_NE(item, nullptr) << menuItem(id).name;
    item->setEnabled(true);
    item->trigger();
  }
};

TEST_F(FolderTabsControllerTest, AddFolderPageAddsATabThatTheNextStartLoads) {
  const std::string docs = run.dir("docs");
  auto* pathEdit = window.control<QLineEdit>("FolderPathEdit");
  // The picker answers the first click with docs and the second with "", the cancelled case
  // checked below.
  ui.folderAnswers = {docs, ""};
  QTest::mouseClick(pathEdit, Qt::LeftButton);
  EXPECT_EQ(pathEdit->text().toStdString(), docs);
  EXPECT_EQ(ui.shown.back().title, "选择目标文件夹");

  window.control<QLineEdit>("FolderNameEdit")->setText(QStringLiteral("文档"));
  QTest::mouseClick(window.control<QPushButton>("AddFolderButton"), Qt::LeftButton);
  // The new tab goes in before the add-folder tab, whose caption is empty, and becomes current.
  EXPECT_EQ(captions(), (QStringList{"工具栏", "备忘录", "搜索", "文档", ""}));
  EXPECT_EQ(tabs()->tabToolTip(3), QStringLiteral("文档的文件夹，可以拖拽、复制、粘贴、删除文档，双击打开文档。"));
  EXPECT_EQ(tabs()->currentIndex(), 3);
  EXPECT_TRUE(window.itemList()->isVisible());

  QTest::mouseClick(pathEdit, Qt::LeftButton);  // a cancelled picker empties the box
  EXPECT_TRUE(pathEdit->text().isEmpty());

  // A second start reads the tab back with tab 0 current.
  MainWindow second;
  // The second window reads the same config.ini, which shows the tab was saved.
  WorkspaceController secondWorkspace(second, platform, autoHide, tools, run.path / "config.ini", {});
  FolderTabsController secondFolders(second, secondWorkspace.workspace());
  secondWorkspace.workspace().folders().loadFolderTabs();
  EXPECT_EQ(second.workspaceTabs()->count(), 5);
  EXPECT_EQ(second.workspaceTabs()->tabText(3), QStringLiteral("文档"));
  EXPECT_EQ(second.workspaceTabs()->currentIndex(), 0);
}

TEST_F(FolderTabsControllerTest, FolderTabMenuRenamesAndRemoves) {
  // The config is written as GB18030 with CRLF lines; keys A and B become tabs 3 and 4, in file
  // order.
  std::ofstream(run.path / "config.ini", std::ios::binary)
      << utf8ToGb18030("[wenjianjia]\r\nA=" + run.dir("a") + "\r\nB=" + run.dir("b") + "\r\n");
  workspace->workspace().folders().loadFolderTabs();
  EXPECT_EQ(captions(), (QStringList{"工具栏", "备忘录", "搜索", "A", "B", ""}));
  tabs()->setCurrentIndex(3);
  ui.inputAnswers = {std::string("C")};
  // FolderTabRename acts on the current tab (3) and takes its new name from the queued input
  // answer.
  trigger(MenuItemId::FolderTabRename);
  EXPECT_EQ(captions(), (QStringList{"工具栏", "备忘录", "搜索", "C", "B", ""}));
  trigger(MenuItemId::FolderTabRemove);
  // Removal makes tab 0 current and drops only the tab and its key; the directory itself stays.
  EXPECT_EQ(captions(), (QStringList{"工具栏", "备忘录", "搜索", "B", ""}));
  EXPECT_EQ(tabs()->currentIndex(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(run.path / "a"));
}

TEST_F(FolderTabsControllerTest, ANewDocumentIsAppendedWithoutARefill) {
  const std::string dir = run.dir("docs");
  run.file("docs/old.txt", "x");
  std::ofstream(run.path / "config.ini", std::ios::binary) << "[wenjianjia]\r\nD=" << dir << "\r\n";
  workspace->workspace().folders().loadFolderTabs();
  tabs()->setCurrentIndex(3);
  // In detail view a refill gives each row five texts, which is what the appended row is compared
  // against.
  trigger(MenuItemId::DetailView);

  ui.inputAnswers = {std::string("记录")};
  trigger(MenuItemId::NewText);
  const auto& rows = workspace->workspace().list().rows;
  ASSERT_EQ(rows.size(), 2u);
  // A refill would have given the row its times and size; the appended row has its name only.
  EXPECT_EQ(rows.back().text(0), "记录.txt");
  EXPECT_EQ(rows.back().texts.size(), 1u);
  EXPECT_EQ(rows.front().texts.size(), 5u);
}

TEST_F(FolderTabsControllerTest, ItemMenuCreatesCopiesAndPastesDocuments) {
  const std::string dir = run.dir("docs");
  std::ofstream(run.path / "config.ini", std::ios::binary) << "[wenjianjia]\r\nD=" << dir << "\r\n";
  workspace->workspace().folders().loadFolderTabs();
  tabs()->setCurrentIndex(3);

  ui.inputAnswers = {std::string("记录")};
  // NewText asks for a name and adds ".txt", creating the file in the tab's directory.
  trigger(MenuItemId::NewText);
  EXPECT_TRUE(std::filesystem::exists(dir + "/记录.txt"));
  const auto& rows = workspace->workspace().list().rows;
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text(0), "记录.txt");

  workspace->workspace().selectRow(0);
  trigger(MenuItemId::Copy);
  // The copied-files format holds the verb "copy", a newline, then one file URI per file.
  EXPECT_EQ(clipboard.formats.at(kGnomeCopiedFilesFormat), "copy\n" + fileUriFromPath(dir + "/记录.txt"));

  const std::string outside = run.file("outside.txt", "o");
  // true marks the clipboard entry as cut, so Paste moves the file rather than copying it.
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {outside}, true));
  trigger(MenuItemId::Paste);
  EXPECT_TRUE(std::filesystem::exists(dir + "/outside.txt"));
  EXPECT_FALSE(std::filesystem::exists(outside));  // a cut file moves within one file system
  EXPECT_EQ(workspace->workspace().list().rows.size(), 2u);

  // "改名" and "删除" on a folder tab are the documents' own.
  workspace->workspace().selectRow(0);
  const std::string first = workspace->workspace().list().rows[0].text(0);
  // deleteItem asks a question, and the queued Ok answer confirms it.
  ui.messageAnswers = {kAnswerOk};
  workspace->workspace().deleteItem();
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + first));
  // Auto-hide is enabled again once the delete has finished.
  EXPECT_TRUE(autoHide.enabled());
}

TEST(QtClipboardTest, FileListRoundTripThroughTheSystemClipboard) {
  // Runs against QtClipboard instead of the fake, checking both the list read back and the raw
  // uri-list text.
  QtClipboard clipboard;
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {"/tmp/a b.txt", "/数据/c"}, true));
  const ClipboardFileList read = getFilesFromClipboard(clipboard);
  EXPECT_EQ(read.paths, (std::vector<std::string>{"/tmp/a b.txt", "/数据/c"}));
  EXPECT_TRUE(read.cut);
  // uri-list ends every URI with CRLF, and non-ASCII path bytes are percent-encoded as UTF-8.
  EXPECT_EQ(clipboard.format(kUriListFormat), "file:///tmp/a%20b.txt\r\nfile:///%E6%95%B0%E6%8D%AE/c\r\n");
  // An absent format gives nullopt, not an empty string.
  EXPECT_EQ(clipboard.format("application/x-no-such-format"), std::nullopt);
}

}  // namespace
}  // namespace lz
