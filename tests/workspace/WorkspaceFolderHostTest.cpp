/*
 * Tests folder tabs through a WorkspaceFolderHost wrapped around a second Workspace with its own
 * run folder and config, loaded and edited by FolderTabs. Tabs count as three fixed ones, one per
 * folder key and one trailing empty-caption tab; a vanished directory takes its tab and key away
 * without a message.
 */
#include "WorkspaceFixture.h"
#include "platform/TextCodec.h"
#include "workspace/FolderTabs.h"
#include "workspace/WorkspaceFolderHost.h"

namespace lz {
namespace {

// The folder-tab rules on the real workspace: its tabs, its fill and its silent removal of
// a tab whose directory went away.
struct WorkspaceFolderHostTest : WorkspaceFixture {
  TempDir run;
  // Shadows the fixture's config, so FolderTabs and these helpers use a file under `run`, not
  // `runFolder`.
  std::filesystem::path config = run.path / "config.ini";
  int tabChanges = 0;
  int pictureRefreshes = 0;
  std::unique_ptr<FolderTabs> folders;
  Workspace folderWorkspace{platform, autoHide, tools, pictures, folderHooks()};
  WorkspaceFolderHost host{folderWorkspace, [this] { ++pictureRefreshes; }};

  WorkspaceFolderHostTest() {
    // Built here because it needs host, declared after folderWorkspace; until then the
    // forgetFolderTab lambda would find folders null.
    folders = std::make_unique<FolderTabs>(host, ui, autoHide, config);
    folderWorkspace.onTabsChanged = [this] { ++tabChanges; };
  }
  WorkspaceHooks folderHooks() {
    WorkspaceHooks h = hooks();
    h.forgetFolderTab = [this](const FolderTab& tab) { folders->forgetFolderTab(tab); };
    return h;
  }
  // Encodes to GB18030 and writes in binary so the \r\n line ends reach the file unchanged;
  // readConfig decodes back to UTF-8.
  void writeConfig(const std::string& utf8) { std::ofstream(config, std::ios::binary) << utf8ToGb18030(utf8); }
  std::string readConfig() const {
    std::ifstream in(config, std::ios::binary);
    return gb18030ToUtf8(std::string(std::istreambuf_iterator<char>(in), {}));
  }
};

TEST_F(WorkspaceFolderHostTest, ATabWhoseDirectoryVanishedGoesWithItsKey) {
  const std::string kept = run.dir("kept");
  const std::string gone = run.dir("gone");
  writeConfig("[wenjianjia]\r\n留=" + kept + "\r\n去=" + gone + "\r\n[other]\r\nx=1\r\n");
  folders->loadFolderTabs();
  // Two folder keys give 3 fixed + 2 + 1 trailing = 6 tabs, with the tools tab still current and
  // pictures refreshed once.
  EXPECT_EQ(folderWorkspace.tabCount(), 6);
  EXPECT_EQ(folderWorkspace.tabCaption(3), "留");
  EXPECT_EQ(folderWorkspace.tabCaption(4), "去");
  EXPECT_EQ(folderWorkspace.tabCaption(5), "");
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(pictureRefreshes, 1);

  std::filesystem::remove(gone);
  // Switching to the vanished tab drops it: 6 − 1 = 5 tabs, tools tab current, only its key gone
  // and [other] untouched.
  host.setCurrentTab(4);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(folderWorkspace.tabCount(), 5);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n留=" + kept + "\r\n[other]\r\nx=1\r\n");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_GT(tabChanges, 0);

  host.setCurrentTab(3);
  EXPECT_TRUE(folderWorkspace.isFolderTabCurrent());
  EXPECT_EQ(host.currentFolderTab()->path, kept);

  // A path that is no directory is added and, by its own fill, taken away again with its key.
  folders->addFolderTab(run.path.string() + "/nowhere", "无");
  EXPECT_EQ(folderWorkspace.tabCount(), 5);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n留=" + kept + "\r\n[other]\r\nx=1\r\n");
}

TEST_F(WorkspaceFolderHostTest, RenameAndRemoveFollowTheCurrentTab) {
  const std::string a = run.dir("a");
  run.file("a/note.txt");
  writeConfig("[wenjianjia]\r\nA=" + a + "\r\n");
  folders->loadFolderTabs();
  host.setCurrentTab(3);
  // The folder holds only note.txt, so row 0 is that file.
  folderWorkspace.selectRow(0);
  EXPECT_EQ(host.selectedName(), "note.txt");

  ui.inputAnswers = {std::string("B")};
  folders->renameFolderTab();
  EXPECT_EQ(folderWorkspace.tabCaption(3), "B");
  EXPECT_EQ(folderWorkspace.tabTooltip(3), folderTabTooltip("B"));
  folders->removeFolderTab();
  // Back to 3 fixed + 1 trailing = 4 tabs; the section header stays and the file on disk survives.
  EXPECT_EQ(folderWorkspace.tabCount(), 4);
  EXPECT_EQ(folderWorkspace.currentTab(), kToolsTab);
  EXPECT_EQ(readConfig(), "[wenjianjia]\r\n");
  EXPECT_TRUE(std::filesystem::exists(run.path / "a/note.txt"));
}

}  // namespace
}  // namespace lz
