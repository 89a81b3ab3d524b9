/*
 * Runs the document operations of the real workspace on a temporary folder shown as the current
 * folder tab, with fake clipboard and UI. Each test sets files on disk and scripted answers, calls
 * one operation, then checks the disk, the list rows, the messages shown and the clipboard
 * contents. Copy, cut and paste share the clipboard file-list format. Drops go through the same
 * paste path but always copy.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include "FolderFixture.h"
#include "workspace/ClipboardFiles.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

// The document operations on the real workspace, with the folder tab "Docs" current.
struct DocumentOperationsTest : WorkspaceFixture {
  // root is declared first because folder's initializer creates a folder in it.
  FolderTempDir root;
  std::string folder = root.dir("Docs");
  std::vector<bool>& topmost = stayOnTopCalls;
  DocumentOperations& operations = workspace.documents();

  DocumentOperationsTest() {
    workspace.folderTabs() = {{"Docs", folder}};
    workspace.setCurrentTab(kFirstFolderTab);
    // Starts the count after the constructor's tab switch, so tests count only their own list
    // refreshes.
    listChanges = 0;
  }
  std::string inFolder(const std::string& name) const { return folder + "/" + name; }
  // Records are numbered from 1, and each must be selected with goTo before its path is read.
  std::vector<std::string> toolPaths() {
    std::vector<std::string> paths;
    for (int n = 1; n <= tools.recordCount(); ++n) {
      tools.goTo(n);
      paths.push_back(tools.readText(kToolPathField));
    }
    return paths;
  }
};

// ---- copy and cut ----

TEST_F(DocumentOperationsTest, CopyAndCutPutTheSelectedFileOnTheClipboard) {
  root.file("Docs/报告 1.docx");
  ASSERT_TRUE(select("报告 1.docx"));
  operations.copyDocument();
  EXPECT_EQ(getFilesFromClipboard(clipboard).paths, std::vector<std::string>{inFolder("报告 1.docx")});
  EXPECT_FALSE(getFilesFromClipboard(clipboard).cut);
  const int before = listChanges;

  operations.cutDocument();
  EXPECT_TRUE(getFilesFromClipboard(clipboard).cut);
  EXPECT_EQ(clipboard.formats.at(kKdeCutSelectionFormat), "1");
  EXPECT_TRUE(fs::exists(inFolder("报告 1.docx")));  // only a paste elsewhere moves it
  // The file stays; only the list is filled once more.
  EXPECT_EQ(listChanges, before + 1);                // the list is shown again
  EXPECT_TRUE(autoHide.enabled());
}

// The row is selected while the name is still a file, then the file is replaced by a folder. The
// refusal therefore depends on the disk, not on the dot in the name.
TEST_F(DocumentOperationsTest, AFolderCannotBeCutEvenWithADotInItsName) {
  // The list shows files only: the row's file became a folder after the fill.
  root.file("Docs/my.project");
  ASSERT_TRUE(select("my.project"));
  fs::remove(inFolder("my.project"));
  root.dir("Docs/my.project");
  operations.cutDocument();
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"文件夹不能剪切！"});
  EXPECT_TRUE(clipboard.formats.empty());
}

// ---- paste and drop ----

TEST_F(DocumentOperationsTest, PasteCopiesFilesAndFoldersAndReportsEachConflict) {
  // Six entries are pasted. Three copy, including a folder with its tree. Then come a file clash,
  // which keeps "ours", a folder clash and a missing source. Their three messages appear in
  // clipboard order. A copy leaves both the sources and the clipboard in place.
  FolderTempDir source;
  const std::string report = source.file("report.docx", "new");
  const std::string readme = source.file("README", "readme");
  const std::string project = source.dir("my.project");
  source.file("my.project/src/main.cpp", "int main() {}");
  const std::string clash = source.file("clash.txt", "theirs");
  const std::string folderClash = source.dir("Sub");
  root.file("Docs/clash.txt", "ours");
  root.dir("Docs/Sub");
  ASSERT_TRUE(putFilesOnClipboard(
      clipboard, {report, readme, project, clash, folderClash, source.path.string() + "/gone.txt"}, false));

  operations.paste();
  EXPECT_EQ(readFile(inFolder("report.docx")), "new");
  EXPECT_EQ(readFile(inFolder("README")), "readme");
  EXPECT_EQ(readFile(inFolder("my.project/src/main.cpp")), "int main() {}");
  EXPECT_EQ(readFile(inFolder("clash.txt")), "ours");
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{"粘贴失败！此目录中有同名文件", "粘贴失败！此目录有同名文件夹",
                                                     "粘贴失败！源文件不存在"}));
  EXPECT_TRUE(fs::exists(report));
  EXPECT_TRUE(listShows("report.docx"));
  EXPECT_TRUE(listShows("README"));
  EXPECT_FALSE(listShows("my.project"));  // folders have no rows
  EXPECT_TRUE(autoHide.enabled());
  EXPECT_FALSE(clipboard.formats.empty());
}

// The copies must match the sources' modes and modification times, down to the nanoseconds. The
// link is copied as a link with its relative target. The read-only sub folder must still receive
// old.txt. The final chmods give write access back so the temporary folders can be removed.
TEST_F(DocumentOperationsTest, CopiesKeepTimesAndPermissions) {
  FolderTempDir source;
  const std::string script = source.file("tool.sh", "#!/bin/sh\n");
  chmod(script.c_str(), 0750);
  const std::string tree = source.dir("tree.d");
  const std::string inner = source.file("tree.d/sub/old.txt", "old");
  chmod(inner.c_str(), 0400);
  fs::create_symlink("sub/old.txt", fs::path(tree) / "link");
  chmod((tree + "/sub").c_str(), 0555);                                // a read-only folder still receives its files
  const timespec old[2] = {{1000000000, 0}, {1000000000, 123456789}};  // 2001-09-09
  for (const std::string& path : {script, inner, tree + "/sub", tree})
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0) << path;
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {script, tree}, false));

  operations.paste();
  ASSERT_TRUE(ui.shown.empty());
  for (const char* name : {"tool.sh", "tree.d/sub/old.txt", "tree.d/sub", "tree.d"}) {
    struct stat original {
    }, copy{};
    ASSERT_EQ(stat((source.path / name).c_str(), &original), 0) << name;
    ASSERT_EQ(stat(inFolder(name).c_str(), &copy), 0) << name;
    EXPECT_EQ(copy.st_mode, original.st_mode) << name;
    EXPECT_EQ(copy.st_mtim.tv_sec, 1000000000) << name;
    EXPECT_EQ(copy.st_mtim.tv_nsec, 123456789) << name;
  }
  EXPECT_EQ(fs::read_symlink(inFolder("tree.d/link")), "sub/old.txt");
  EXPECT_TRUE(fs::exists(script));
  chmod((tree + "/sub").c_str(), 0755);
  chmod(inFolder("tree.d/sub").c_str(), 0755);
}

// On one file system, a cut is a rename, so the inode is kept, and the cut list is emptied
// afterwards. A name clash stops that move, keeps both files, and leaves the list on the
// clipboard. A drop copies even while the clipboard holds a cut.
TEST_F(DocumentOperationsTest, CutAndPasteOnOneFileSystemMoves) {
  FolderTempDir source;
  const std::string report = source.file("report.docx", "mine");
  const std::string project = source.dir("project");
  source.file("project/a.txt", "a");
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, report.c_str(), old, 0), 0);
  struct stat before {};
  stat(report.c_str(), &before);
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {report, project}, true));

  operations.paste();
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(fs::exists(report));
  EXPECT_FALSE(fs::exists(project));
  struct stat after {};
  ASSERT_EQ(stat(inFolder("report.docx").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // renamed, not copied
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(readFile(inFolder("project/a.txt")), "a");
  EXPECT_TRUE(listShows("report.docx"));
  EXPECT_TRUE(getFilesFromClipboard(clipboard).paths.empty());  // a cut list is used up

  // A name already taken stops the move; the source stays.
  const std::string again = source.file("report.docx", "second");
  ASSERT_TRUE(putFilesOnClipboard(clipboard, {again}, true));
  operations.paste();
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"粘贴失败！此目录中有同名文件"});
  EXPECT_EQ(readFile(again), "second");
  EXPECT_EQ(readFile(inFolder("report.docx")), "mine");
  EXPECT_FALSE(getFilesFromClipboard(clipboard).paths.empty());

  // A drop is never a move, whatever the clipboard holds.
  operations.addDroppedPathOnFolderTab(source.file("dropped.txt", "d"));
  EXPECT_TRUE(fs::exists(source.path / "dropped.txt"));
  EXPECT_TRUE(fs::exists(inFolder("dropped.txt")));
}

// The four spellings name A or the tab folder A/B itself. Each gets the folder-clash message and
// creates nothing. The sibling AB shares only a name prefix with A, so A is copied into it.
TEST_F(DocumentOperationsTest, AFolderIsNeverPastedIntoItself) {
  // The tab shows A/B; pasting A (also by another spelling of its path) must not copy A into A/B/A.
  const std::string a = root.dir("A");
  root.file("A/x.txt");
  workspace.folderTabs() = {{"B", root.dir("A/B")}};
  for (const std::string& pasted : {a, a + "/", root.path.string() + "/A/B/..", a + "/B"}) {
    ui.shown.clear();
    operations.addDroppedPathOnFolderTab(pasted);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"粘贴失败！此目录有同名文件夹"}) << pasted;
  }
  EXPECT_FALSE(fs::exists(a + "/B/A"));
  EXPECT_FALSE(fs::exists(a + "/B/B"));

  // A sibling whose name merely starts the same is no container.
  workspace.folderTabs() = {{"AB", root.dir("AB")}};
  operations.addDroppedPathOnFolderTab(a);
  EXPECT_TRUE(fs::exists(root.path / "AB/A/x.txt"));
}

// On the tools tab, a pasted URI list adds tool records, not files.
TEST_F(DocumentOperationsTest, PasteOnTheToolsTabGoesToTheToolsBranch) {
  workspace.setCurrentTab(kToolsTab);
  clipboard.formats = {{kUriListFormat, "file:///usr/bin/env\r\n"}};
  operations.paste();
  EXPECT_EQ(toolPaths(), std::vector<std::string>{"/usr/bin/env"});
}

// ---- delete ----

TEST_F(DocumentOperationsTest, DeleteAsksAndDeletesOnlyFiles) {
  root.file("Docs/README");
  root.file("Docs/keep.txt");
  root.file("Docs/folder");
  ui.messageAnswers = {kAnswerOk, kAnswerCancel};
  ASSERT_TRUE(select("README"));
  operations.deleteDocument();
  EXPECT_FALSE(listShows("README"));
  ASSERT_TRUE(select("keep.txt"));
  operations.deleteDocument();
  ASSERT_TRUE(select("folder"));
  fs::remove(inFolder("folder"));  // a file that became a folder after the fill
  root.dir("Docs/folder");
  operations.deleteDocument();
  EXPECT_FALSE(fs::exists(inFolder("README")));  // a file, though its name has no "."
  EXPECT_TRUE(fs::exists(inFolder("keep.txt")));
  EXPECT_TRUE(fs::exists(inFolder("folder")));
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{"这是文档的删除，原文档也同时删除！，确定要删除？\nREADME",
                                                     "这是文档的删除，原文档也同时删除！，确定要删除？\nkeep.txt",
                                                     "不能删除文件夹！"}));
  EXPECT_TRUE(listShows("keep.txt"));
  EXPECT_TRUE(listShows("folder"));
  EXPECT_EQ(topmost, (std::vector<bool>{false, true, false, true, false, true}));
  EXPECT_TRUE(autoHide.enabled());
}

// The folder is made writable again before the root check, so the skip still leaves it removable.
// The second message must be the failure prefix followed by a reason, and the file and its row
// stay.
TEST_F(DocumentOperationsTest, AFailedDeleteSaysWhyAndKeepsTheRow) {
  root.file("Docs/locked.txt", "x");
  ASSERT_TRUE(select("locked.txt"));
  chmod(folder.c_str(), 0555);
  ui.messageAnswers = {kAnswerOk};
  operations.deleteDocument();
  chmod(folder.c_str(), 0755);
  if (geteuid() == 0) GTEST_SKIP() << "root deletes from a read-only folder";
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].rfind("删除失败：", 0), 0u) << ui.messages()[1];
  EXPECT_GT(ui.messages()[1].size(), std::string("删除失败：").size());
  EXPECT_TRUE(fs::exists(inFolder("locked.txt")));
  EXPECT_TRUE(listShows("locked.txt"));
}

// ---- rename ----

TEST_F(DocumentOperationsTest, RenameOffersTheNameWithoutItsLastExtensionAndKeepsThatExtension) {
  // The input starts with the name minus its last extension, and that extension is added back to
  // the answer. So "backup-2024.tar" renames backup.tar.gz to backup-2024.tar.gz. An answer equal
  // to the offered text changes nothing.
  root.file("Docs/report.old.docx", "content");
  root.file("Docs/backup.tar.gz", "archive");
  // An unchanged answer changes nothing.
  ASSERT_TRUE(select("report.old.docx"));
  ui.inputAnswers = {std::string("report.old")};
  operations.renameDocument();
  EXPECT_EQ(readFile(inFolder("report.old.docx")), "content");
  ASSERT_TRUE(select("backup.tar.gz"));
  ui.inputAnswers = {std::string("backup-2024.tar")};
  operations.renameDocument();
  EXPECT_EQ(readFile(inFolder("backup-2024.tar.gz")), "archive");
  EXPECT_EQ(ui.inputInitials, (std::vector<std::string>{"report.old", "backup.tar"}));

  ui.shown.clear();
  ASSERT_TRUE(select("report.old.docx"));
  ui.inputAnswers = {std::string("final")};
  operations.renameDocument();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "请输入新文档名：");
  EXPECT_EQ(ui.shown[0].title, "请输入新文档名：");
  EXPECT_EQ(readFile(inFolder("final.docx")), "content");
  EXPECT_FALSE(fs::exists(inFolder("report.old.docx")));
  EXPECT_TRUE(listShows("final.docx"));
  EXPECT_FALSE(listShows("report.old.docx"));
}

// Names with ':', '?', '/' or '"', the taken "taken" (which would become taken.txt), and a
// 300-character name are all dropped silently. sub stays empty, so "sub/a" moved nothing into it.
TEST_F(DocumentOperationsTest, InvalidOrTakenNamesChangeNothingAndSayNothing) {
  root.file("Docs/a.txt", "a");
  root.file("Docs/taken.txt", "taken");
  root.dir("Docs/sub");
  ASSERT_TRUE(select("a.txt"));
  const std::vector<std::string> names = {"x:y", "what?", "sub/a", "\"q\"", "taken", std::string(300, 'n')};
  for (const std::string& name : names) {
    ui.inputAnswers = {name};
    operations.renameDocument();
  }
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(readFile(inFolder("a.txt")), "a");
  EXPECT_EQ(readFile(inFolder("taken.txt")), "taken");
  EXPECT_EQ(fs::directory_iterator(inFolder("sub")), fs::directory_iterator());
}

// Each empty answer shows a message. Ok on that message asks for the name again, and Cancel ends
// the rename with the file unchanged.
TEST_F(DocumentOperationsTest, AnEmptyNameAsksAgainUntilCancelled) {
  root.file("Docs/a.txt");
  ASSERT_TRUE(select("a.txt"));
  ui.inputAnswers = {std::string(), std::string(), std::string("b")};
  ui.messageAnswers = {kAnswerOk, kAnswerOk};
  operations.renameDocument();
  EXPECT_EQ(ui.messages(), std::vector<std::string>(2, "项目名不能为空！"));
  EXPECT_TRUE(fs::exists(inFolder("b.txt")));

  ui.shown.clear();
  ASSERT_TRUE(select("b.txt"));
  ui.inputAnswers = {std::string()};
  ui.messageAnswers = {kAnswerCancel};
  operations.renameDocument();
  EXPECT_EQ(ui.shown.size(), 2u);  // the input box and the one message
  EXPECT_TRUE(fs::exists(inFolder("b.txt")));
  EXPECT_EQ(topmost, (std::vector<bool>{false, true, false, true, false, true}));
}

// ---- new documents ----

TEST_F(DocumentOperationsTest, NewTextDocumentIsEmptyAndAddedAsTheLastRow) {
  // The new file must be empty, be added as the last row, and be the only entry in the folder, so
  // no temporary is left.
  ui.inputAnswers = {std::string("记录")};
  operations.newDocument(NewDocumentKind::Text);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "新建Txt文本文档");
  EXPECT_EQ(ui.shown[0].title, "新建txt文本文档");
  EXPECT_TRUE(fs::is_regular_file(inFolder("记录.txt")));
  EXPECT_EQ(fs::file_size(inFolder("记录.txt")), 0u);
  ASSERT_FALSE(workspace.list().rows.empty());
  EXPECT_EQ(workspace.list().rows.back().text(0), "记录.txt");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no temporary left
}

// Cancel keeps the existing content. Ok empties the file, and the list still has one row for it.
TEST_F(DocumentOperationsTest, NewDocumentAsksBeforeReplacing) {
  root.file("Docs/plan.txt", "keep me");
  ui.inputAnswers = {std::string("plan"), std::string("plan")};
  ui.messageAnswers = {kAnswerCancel, kAnswerOk};
  operations.newDocument(NewDocumentKind::Text);
  EXPECT_EQ(readFile(inFolder("plan.txt")), "keep me");
  operations.newDocument(NewDocumentKind::Text);
  EXPECT_EQ(readFile(inFolder("plan.txt")), "");
  EXPECT_EQ(ui.messages(), std::vector<std::string>(2, "文件已存在，是否替换？\nplan.txt"));
  ASSERT_EQ(workspace.list().rows.size(), 1u);  // the replaced file keeps its one row
  EXPECT_EQ(workspace.list().rows[0].text(0), "plan.txt");
}

TEST_F(DocumentOperationsTest, NewDocumentRefusesNamesThatAreNoFileNames) {
  // Empty, '/' and ':' names are refused with the same message. The 300-character name passes that
  // check but fails at creation with a different message. No file and no row results.
  for (const char* name : {"", "a/b", "a:b"}) {
    ui.inputAnswers = {std::string(name)};
    operations.newDocument(NewDocumentKind::Word);
  }
  ui.inputAnswers = {std::string(300, 'n')};
  operations.newDocument(NewDocumentKind::Word);
  EXPECT_EQ(ui.messages(),
            (std::vector<std::string>{"文档名不能为空，也不能含有 ? / \\ < > * | : \" 这些字符！",
                                      "文档名不能为空，也不能含有 ? / \\ < > * | : \" 这些字符！",
                                      "文档名不能为空，也不能含有 ? / \\ < > * | : \" 这些字符！", "新建文档失败！"}));
  EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator());
  EXPECT_TRUE(workspace.list().rows.empty());
}

}  // namespace
}  // namespace lz
