#include "WorkspaceFixture.h"
#include "platform/TextCodec.h"
#include "workspace/FolderTabs.h"

namespace lz {
namespace {

// The folder-tab rules on the real workspace: its tabs, its fill and the question on a tab
// whose directory is not there.
struct WorkspaceFolderTabsTest : WorkspaceFixture {
  int tabChanges = 0;
  FolderTabs* folders = &workspace.folders();
  Workspace& folderWorkspace = workspace;

  WorkspaceFolderTabsTest() {
    workspace.onTabsChanged = [this] { ++tabChanges; };
  }
  void writeConfig(const std::string& utf8) { std::ofstream(config, std::ios::binary) << utf8ToGb18030(utf8); }
  std::string readConfig() const {
    std::ifstream in(config, std::ios::binary);
    return gb18030ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  }
};

TEST_F(WorkspaceFolderTabsTest, AMissingFolderAsksWhetherItsTabStaysOrGoes) {
  const std::string kept = runFolder.dir("kept");
  const std::string gone = runFolder.dir("gone");
  const std::string original = "[wenjianjia]\r\n留=" + kept + "\r\n去=" + gone + "\r\n[other]\r\nx=1\r\n";
  writeConfig(original);
  folders->loadFolderTabs();
  EXPECT_EQ(folderWorkspace.tabCount(), 6);
  EXPECT_EQ(folderWorkspace.tabCaption(3), "留");
  EXPECT_EQ(folderWorkspace.tabCaption(4), "去");
  EXPECT_EQ(folderWorkspace.tabCaption(5), "");
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(tabPictureChanges, 1);
  const std::string question = "文件夹不存在：" + gone;

  // 保留: the tab, its key and its place stay; the list says why it is empty.
  std::filesystem::remove(gone);
  ui.messageAnswers = {kAnswerCancel};
  folderWorkspace.switchToTab(4);
  ASSERT_EQ(ui.messages(), std::vector<std::string>{question});
  EXPECT_EQ(ui.messageButtons.back(), MessageButtons::RemoveTabOrKeep);
  EXPECT_EQ(folderWorkspace.currentTab(), 4);
  EXPECT_EQ(folderWorkspace.tabCount(), 6);
  EXPECT_EQ(readConfig(), original);
  EXPECT_TRUE(folderWorkspace.isFolderMissing());
  EXPECT_TRUE(folderWorkspace.list().rows.empty());
  EXPECT_EQ(folderWorkspace.list().notice, question);

  // The folder is back: the next visit lists it, without a question.
  runFolder.dir("gone");
  runFolder.file("gone/back.txt");
  folderWorkspace.setCurrentTab(4);
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_FALSE(folderWorkspace.isFolderMissing());
  EXPECT_TRUE(folderWorkspace.list().notice.empty());
  ASSERT_EQ(folderWorkspace.list().rows.size(), 1u);
  EXPECT_EQ(folderWorkspace.list().rows[0].texts[0], "back.txt");

  // A folder that goes while it is shown (the watch refills) is shown missing, not asked about.
  std::filesystem::remove_all(gone);
  folderWorkspace.fillItemList();
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(folderWorkspace.list().notice, question);

  // 删除标签: the tab goes with its key alone, and the tools tab is shown.
  folderWorkspace.switchToTab(3);
  EXPECT_FALSE(folderWorkspace.isFolderMissing());
  ui.messageAnswers = {kAnswerOk};
  folderWorkspace.switchToTab(4);
  EXPECT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(folderWorkspace.tabCount(), 5);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n留=" + kept + "\r\n[other]\r\nx=1\r\n");
  EXPECT_TRUE(folderWorkspace.list().notice.empty());
  EXPECT_GT(tabChanges, 0);

  // A path that is no directory, just added, meets the same question.
  ui.messageAnswers = {kAnswerOk};
  folders->addFolderTab(runFolder.path.string() + "/nowhere", "无");
  EXPECT_EQ(ui.messages().back(), "文件夹不存在：" + runFolder.path.string() + "/nowhere");
  EXPECT_EQ(folderWorkspace.tabCount(), 5);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n留=" + kept + "\r\n[other]\r\nx=1\r\n");
}

TEST_F(WorkspaceFolderTabsTest, RenameAndRemoveFollowTheCurrentTab) {
  const std::string a = runFolder.dir("a");
  runFolder.file("a/note.txt");
  writeConfig("[wenjianjia]\r\nA=" + a + "\r\n");
  folders->loadFolderTabs();
  folderWorkspace.switchToTab(3);
  folderWorkspace.selectRow(0);
  EXPECT_EQ(folderWorkspace.selectedName(), "note.txt");

  ui.inputAnswers = {std::string("B")};
  folders->renameFolderTab();
  EXPECT_EQ(folderWorkspace.tabCaption(3), "B");
  EXPECT_EQ(folderWorkspace.tabTooltip(3), "B的文件夹，可以拖拽、复制、粘贴、删除文档，双击打开文档。");
  folders->removeFolderTab();
  EXPECT_EQ(folderWorkspace.tabCount(), 4);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n");
  EXPECT_TRUE(std::filesystem::exists(runFolder.path / "a/note.txt"));
}

}  // namespace
}  // namespace lz
