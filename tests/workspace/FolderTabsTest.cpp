/*
 * Tests FolderTabs against a config.ini stored as GB18030 bytes. It covers loading the folder
 * section, refusing empty, taken or malformed names, appending and moving keys, and removing
 * exactly one line. writeConfig and readConfig convert at the file boundary, so cases are written
 * and compared in UTF-8. Config checks compare the whole text, so other sections, comments and
 * blank lines must survive unchanged.
 */
#include "FolderFixture.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

// config.ini holds GB18030 bytes, as the Windows program's GBK files did.
void writeConfig(const std::filesystem::path& path, const std::string& utf8) {
  writeFile(path, utf8ToGb18030(utf8));
}
std::string readConfig(const std::filesystem::path& path) {
  return gb18030ToUtf8(readFile(path));
}

// Holds a reference to the fixture workspace's FolderTabs. The constructor zeroes listChanges so
// that only list fills caused by the test are counted.
struct FolderTabsTest : WorkspaceFixture {
  FolderTabs& folders = workspace.folders();

  FolderTabsTest() { listChanges = 0; }
  std::vector<std::string> names() const { return tabNames(); }
};

TEST_F(FolderTabsTest, LoadsTheSectionInFileOrderFromAHandEditedConfig) {
  // Blank lines, a line without "=", "=" inside a path, a key repeated in other letter case
  // and no line break at the end.
  writeConfig(config,
              "[setting]\r\nstyle=4\r\n[wenjianjia]\r\n文档=/home/u/Docs\r\n\r\nnot a key\r\n"
              "照片=/media/E/\r\nWeird=/srv/a=b\r\nweird=/elsewhere\r\n[other]\r\nx=1\r\n[wenjianjia2]\r\nNo=/x");
  folders.loadFolderTabs();
  // Only the wenjianjia section is read; wenjianjia2 is a different section. Lines without "=" are
  // skipped, the value splits at the first "=", and a key repeating an earlier one in other letter
  // case is dropped.
  ASSERT_EQ(names(), (std::vector<std::string>{"文档", "照片", "Weird"}));
  const auto& tabs = workspace.folderTabs();
  EXPECT_EQ(tabs[0].path, "/home/u/Docs");
  EXPECT_EQ(tabs[1].path, "/media/E/");
  EXPECT_EQ(tabs[2].path, "/srv/a=b");
  // Three fixed tabs, three folder tabs and the add-folder tab make 7.
  EXPECT_EQ(workspace.tabCount(), 7);  // the add-folder tab at index 6
  EXPECT_EQ(workspace.tabCaption(6), "");
  EXPECT_EQ(workspace.currentTab(), kToolsTab);
  EXPECT_EQ(listChanges, 0);  // the tools tab stays as it was filled
  EXPECT_EQ(tabPictureChanges, 1);

  // A FolderTabs over a config file that does not exist loads nothing and does not fail.
  FolderTabs missing(workspace, ui, autoHide, runFolder.path / "none.ini");
  workspace.folderTabs().clear();
  missing.loadFolderTabs();
  EXPECT_TRUE(workspace.folderTabs().empty());
}

TEST_F(FolderTabsTest, AddRefusesMissingTextsAndTakenNamesWithoutWriting) {
  writeConfig(config, "[wenjianjia]\r\nDocs=/d\r\n");
  folders.loadFolderTabs();
  const struct {
    std::string path, name, message;
  } cases[] = {
      {"", "x", "选择本机文件夹！"},
      {"/p", "", "输入文件夹名！"},
      {"/p", "工具栏", "文件夹名已存在！"},
      {"/p", "备忘录", "文件夹名已存在！"},
      {"/p", " 搜索 ", "文件夹名已存在！"},
      {"/p", "   ", "文件夹名已存在！"},  // blank names meet the add-folder tab's empty caption
      {"/p", "Docs", "文件夹名已存在！"},
      {"/p", "DOCS", "文件夹名已存在！"},  // would share the key Docs
      {"/p", "a=b", "文件夹名不能含有“=”，也不能以“;”或“[”开头！"},
      {"/p", ";x", "文件夹名不能含有“=”，也不能以“;”或“[”开头！"},
  };
  // ui.shown is cleared for each case, so every refusal must show exactly one message.
  for (const auto& c : cases) {
    ui.shown.clear();
    folders.addFolderTab(c.path, c.name);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message}) << c.name;
  }
  // No refusal wrote to the config or added a tab, and auto-hide is enabled again after the
  // messages.
  EXPECT_EQ(readConfig(config), "[wenjianjia]\r\nDocs=/d\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"Docs"});
  EXPECT_TRUE(autoHide.enabled());
}

TEST_F(FolderTabsTest, AddAppendsTabAndKeyAndSurvivesARestart) {
  writeConfig(config, "[wenjianjia]\r\nDocs=/d\r\n[other]\r\nx=1\r\n");
  folders.loadFolderTabs();
  const std::string photos = runFolder.dir("照片");
  runFolder.file("照片/a.png");
  // Blanks around the name are trimmed before it is used as caption and key.
  folders.addFolderTab(photos, "  照片 ");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(names(), (std::vector<std::string>{"Docs", "照片"}));
  // The new tab at index 4 becomes current, and its list is filled once and shows the file made in
  // the folder.
  EXPECT_EQ(workspace.currentTab(), 4);
  EXPECT_EQ(listChanges, 1);
  EXPECT_TRUE(listShows("a.png"));
  EXPECT_EQ(tabPictureChanges, 2);
  // The key is appended at the end of the wenjianjia section, ahead of the next section, not at
  // the end of the file.
  EXPECT_EQ(readConfig(config), "[wenjianjia]\r\nDocs=/d\r\n照片=" + photos + "\r\n[other]\r\nx=1\r\n");

  // A fresh Workspace over the same config reads the added tab back.
  Workspace restarted{platform, autoHide, tools, pictures, clipboard, config};
  restarted.folders().loadFolderTabs();
  ASSERT_EQ(restarted.folderTabs().size(), 2u);
  EXPECT_EQ(restarted.folderTabs()[1].name, "照片");
  EXPECT_EQ(restarted.folderTabs()[1].path, photos);
}

TEST_F(FolderTabsTest, RenameRefusesTakenNamesAndMovesTheKeyToTheEnd) {
  const std::string a = runFolder.dir("a");
  writeConfig(config, "[wenjianjia]\r\nA=" + a + "\r\nB=/b\r\nC=/c\r\n[other]\r\nx=1\r\n");
  folders.loadFolderTabs();
  workspace.switchToTab(kFirstFolderTab);  // A
  const std::string before = readConfig(config);

  // nullopt stands for a cancelled input box: no message and no write.
  ui.inputAnswers = {std::nullopt};  // cancelled: nothing at all
  folders.renameFolderTab();
  EXPECT_TRUE(ui.messages().empty());
  // Names are compared without letter case against every tab, including the renamed tab's own "A"
  // and the empty caption of the add-folder tab.
  for (const char* taken : {"A", "a", "B", "", "工具栏"}) {
    ui.inputAnswers = {std::string(taken)};
    folders.renameFolderTab();
  }
  EXPECT_EQ(ui.messages(), std::vector<std::string>(5, "文件夹名已存在！"));
  EXPECT_EQ(readConfig(config), before);
  ASSERT_EQ(ui.shown.front().text, "输入更改后的文件夹名称");
  EXPECT_EQ(ui.shown.front().title, "修改文件夹名称");

  ui.inputAnswers = {std::string("新A")};
  folders.renameFolderTab();
  EXPECT_EQ(names(), (std::vector<std::string>{"新A", "B", "C"}));  // keeps its place for this run
  EXPECT_EQ(workspace.folderTabs()[0].path, a);
  EXPECT_EQ(workspace.tabTooltip(kFirstFolderTab), "新A的文件夹，可以拖拽、复制、粘贴、删除文档，双击打开文档。");
  // In the config the old key is deleted and the new one is appended at the end of the section,
  // while the tab list keeps the tab's position.
  EXPECT_EQ(readConfig(config), "[wenjianjia]\r\nB=/b\r\nC=/c\r\n新A=" + a + "\r\n[other]\r\nx=1\r\n");
}

TEST_F(FolderTabsTest, RemovingTheMiddleTabDeletesExactlyItsLine) {
  FolderTempDir documents;
  documents.file("keep.txt");
  // A leading comment, spaces around "=" and a key B in another section must all stay exactly as
  // written.
  const std::string text =
      "; kept as written\r\n[setting]\r\nstyle = 4\r\n[wenjianjia]\r\nA=/a\r\nB=" + documents.path.string() +
      "\r\nC=/c\r\n\r\n[other]\r\nB=stays\r\n";
  writeConfig(config, text);
  folders.loadFolderTabs();
  workspace.switchToTab(kFirstFolderTab + 1);
  ui.shown.clear();
  // Removal asks nothing and deletes only the B line of wenjianjia; the tools tab becomes current.
  folders.removeFolderTab();
  EXPECT_EQ(readConfig(config),
            "; kept as written\r\n[setting]\r\nstyle = 4\r\n[wenjianjia]\r\nA=/a\r\nC=/c\r\n\r\n"
            "[other]\r\nB=stays\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(workspace.currentTab(), kToolsTab);
  EXPECT_TRUE(ui.shown.empty());  // no question
  EXPECT_TRUE(std::filesystem::exists(documents.path / "keep.txt"));
}

TEST_F(FolderTabsTest, FolderPickerTitleAndCancel) {
  ui.folderAnswers = {"/home/u/Docs", ""};
  // Each call takes the next queued answer, and the empty answer stands for a cancelled picker.
  EXPECT_EQ(folders.pickFolderPath(), "/home/u/Docs");
  EXPECT_EQ(folders.pickFolderPath(), "");  // a cancelled picker empties the box
  EXPECT_EQ(ui.shown.at(0).title, "选择目标文件夹");
}

}  // namespace
}  // namespace lz
