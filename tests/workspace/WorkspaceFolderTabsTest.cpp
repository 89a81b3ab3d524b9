#include "WorkspaceFixture.h"
#include "platform/TextCodec.h"
#include "workspace/FolderTabs.h"

namespace lz {
namespace {

// The folder-tab rules on the real workspace: its tabs, its fill and its silent removal of
// a tab whose directory went away.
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

TEST_F(WorkspaceFolderTabsTest, ATabWhoseDirectoryVanishedGoesWithItsKey) {
  const std::string kept = runFolder.dir("kept");
  const std::string gone = runFolder.dir("gone");
  writeConfig("[wenjianjia]\r\n留=" + kept + "\r\n去=" + gone + "\r\n[other]\r\nx=1\r\n");
  folders->loadFolderTabs();
  EXPECT_EQ(folderWorkspace.tabCount(), 6);
  EXPECT_EQ(folderWorkspace.tabCaption(3), "留");
  EXPECT_EQ(folderWorkspace.tabCaption(4), "去");
  EXPECT_EQ(folderWorkspace.tabCaption(5), "");
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(tabPictureChanges, 1);

  std::filesystem::remove(gone);
  folderWorkspace.switchToTab(4);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(folderWorkspace.tabCount(), 5);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n留=" + kept + "\r\n[other]\r\nx=1\r\n");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_GT(tabChanges, 0);

  folderWorkspace.switchToTab(3);
  EXPECT_TRUE(folderWorkspace.isFolderTabCurrent());
  EXPECT_EQ(folderWorkspace.currentFolderTab()->path, kept);

  // A path that is no directory is added and, by its own fill, taken away again with its key.
  folders->addFolderTab(runFolder.path.string() + "/nowhere", "无");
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
