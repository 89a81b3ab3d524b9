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

struct FolderTabsTest : ::testing::Test {
  FolderTempDir run;
  std::filesystem::path config = run.path / "config.ini";
  FakeFolderHost host;
  FakeUi ui;
  AutoHide autoHide;
  FolderTabs folders{host, ui, autoHide, config};

  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& tab : host.tabs) result.push_back(tab.name);
    return result;
  }
};

TEST_F(FolderTabsTest, LoadsTheSectionInFileOrderFromAHandEditedConfig) {
  // Blank lines, a line without "=", "=" inside a path, a key repeated in other letter case
  // and no line break at the end.
  writeConfig(config,
              "[setting]\r\nstyle=4\r\n[wenjianjia]\r\n文档=/home/u/Docs\r\n\r\nnot a key\r\n"
              "照片=/media/E/\r\nWeird=/srv/a=b\r\nweird=/elsewhere\r\n[other]\r\nx=1\r\n[wenjianjia2]\r\nNo=/x");
  folders.loadFolderTabs();
  ASSERT_EQ(names(), (std::vector<std::string>{"文档", "照片", "Weird"}));
  EXPECT_EQ(host.tabs[0].path, "/home/u/Docs");
  EXPECT_EQ(host.tabs[1].path, "/media/E/");
  EXPECT_EQ(host.tabs[2].path, "/srv/a=b");
  EXPECT_EQ(host.tabCount(), 7);  // the add-folder tab at index 6
  EXPECT_EQ(host.current, 0);
  EXPECT_TRUE(host.fills.empty());  // the tools tab stays as it was filled
  EXPECT_EQ(host.pictureRefreshes, 1);

  FolderTabs missing(host, ui, autoHide, run.path / "none.ini");
  host.tabs.clear();
  missing.loadFolderTabs();
  EXPECT_TRUE(host.tabs.empty());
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
  for (const auto& c : cases) {
    ui.shown.clear();
    folders.addFolderTab(c.path, c.name);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{c.message}) << c.name;
  }
  EXPECT_EQ(readConfig(config), "[wenjianjia]\r\nDocs=/d\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"Docs"});
  EXPECT_TRUE(autoHide.enabled());
}

TEST_F(FolderTabsTest, AddAppendsTabAndKeyAndSurvivesARestart) {
  writeConfig(config, "[wenjianjia]\r\nDocs=/d\r\n[other]\r\nx=1\r\n");
  folders.loadFolderTabs();
  folders.addFolderTab("/home/u/照片", "  照片 ");
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(names(), (std::vector<std::string>{"Docs", "照片"}));
  EXPECT_EQ(host.current, 4);
  EXPECT_EQ(host.fills, std::vector<int>{4});
  EXPECT_EQ(host.pictureRefreshes, 2);
  EXPECT_EQ(readConfig(config), "[wenjianjia]\r\nDocs=/d\r\n照片=/home/u/照片\r\n[other]\r\nx=1\r\n");

  FakeFolderHost restarted;
  FolderTabs(restarted, ui, autoHide, config).loadFolderTabs();
  ASSERT_EQ(restarted.tabs.size(), 2u);
  EXPECT_EQ(restarted.tabs[1].name, "照片");
  EXPECT_EQ(restarted.tabs[1].path, "/home/u/照片");
}

TEST_F(FolderTabsTest, RenameRefusesTakenNamesAndMovesTheKeyToTheEnd) {
  writeConfig(config, "[wenjianjia]\r\nA=/a\r\nB=/b\r\nC=/c\r\n[other]\r\nx=1\r\n");
  folders.loadFolderTabs();
  host.current = 3;  // A
  const std::string before = readConfig(config);

  ui.inputAnswers = {std::nullopt};  // cancelled: nothing at all
  folders.renameFolderTab();
  EXPECT_TRUE(ui.messages().empty());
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
  EXPECT_EQ(host.tabs[0].path, "/a");
  EXPECT_EQ(readConfig(config), "[wenjianjia]\r\nB=/b\r\nC=/c\r\n新A=/a\r\n[other]\r\nx=1\r\n");
}

TEST_F(FolderTabsTest, RemovingTheMiddleTabDeletesExactlyItsLine) {
  FolderTempDir documents;
  documents.file("keep.txt");
  const std::string text =
      "; kept as written\r\n[setting]\r\nstyle = 4\r\n[wenjianjia]\r\nA=/a\r\nB=" + documents.path.string() +
      "\r\nC=/c\r\n\r\n[other]\r\nB=stays\r\n";
  writeConfig(config, text);
  folders.loadFolderTabs();
  host.current = 4;
  folders.removeFolderTab();
  EXPECT_EQ(readConfig(config),
            "; kept as written\r\n[setting]\r\nstyle = 4\r\n[wenjianjia]\r\nA=/a\r\nC=/c\r\n\r\n"
            "[other]\r\nB=stays\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(host.current, 0);
  EXPECT_TRUE(ui.shown.empty());  // no question
  EXPECT_TRUE(std::filesystem::exists(documents.path / "keep.txt"));
}

TEST_F(FolderTabsTest, FolderPickerTitleAndCancel) {
  ui.folderAnswers = {"/home/u/Docs", ""};
  EXPECT_EQ(folders.pickFolderPath(), "/home/u/Docs");
  EXPECT_EQ(folders.pickFolderPath(), "");  // a cancelled picker empties the box
  EXPECT_EQ(ui.shown.at(0).title, "选择目标文件夹");
}

}  // namespace
}  // namespace lz
