/*
 * Tests the launching helpers directly against a FakeProcesses and a TempDir. Each test checks
 * both the value a helper returns and what is left on disk or in the fake afterwards, so a helper
 * that reports success without acting, or acts while reporting failure, is caught. Names are
 * matched case-sensitively throughout, and paths are judged by their text alone except where a
 * file must exist.
 */
#include "WorkspaceFixture.h"
#include "workspace/Launching.h"

namespace lz {
namespace {

std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "pelu" is ended along with both "pelu.exe" entries, so a name also matches with ".exe" stripped,
// while "Pelu.exe" differing only in case is left running.
TEST(Launching, EndProcessesByName) {
  FakeProcesses processes;
  processes.running = {{10, "pelu.exe"}, {11, "pelu"}, {12, "Pelu.exe"}, {13, "bash"}, {14, "pelu.exe"}};
  EXPECT_TRUE(endProcessesByName(processes, "pelu.exe"));
  EXPECT_EQ(processes.terminated, (std::vector<int>{10, 11, 14}));
  // No process matches "bash2", yet the call still returns true; the fake has dropped the three
  // ended processes, leaving "Pelu.exe" and "bash".
  EXPECT_TRUE(endProcessesByName(processes, "bash2"));
  EXPECT_EQ(processes.running.size(), 2u);
}

// The result is the path component just after the first "file/", and it is empty when that text is
// missing (the capitalised "File/") or when nothing but the file name follows it.
TEST(Launching, ToolFolderName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/lz/file/Kavrin/pelu.dll", "Kavrin"}, {"/opt/lz/file/Zeldor/sub/tirn.dll", "Zeldor"},
      {"/opt/lz/File/Kavrin/pelu.dll", ""},       {"/opt/lz/file/pelu.dll", ""},
      {"/opt/lz/profile/x/file/Y/a", "x"},  // the first "file/" counts, even inside "profile/"
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(toolFolderName(path), folder) << path;
}

TEST(Launching, ExistingFilesAndRenames) {
  TempDir dir;
  const std::string dll = dir.file("file/Kavrin/pelu.dll");
  EXPECT_TRUE(isExistingFile(dll));
  // A folder is not an existing file, even though the path is there.
  EXPECT_FALSE(isExistingFile(dir.path.string() + "/file"));
  EXPECT_FALSE(isExistingFile(dir.path.string() + "/missing"));

  // Only the last component's extension is replaced, so the dot in "b.c" is untouched; a name
  // without an extension has one appended.
  EXPECT_EQ(pathWithExtension("/a/b.c/pelu.dll", ".exe"), "/a/b.c/pelu.exe");
  EXPECT_EQ(pathWithExtension("/a/b.c/pelu", ".exe"), "/a/b.c/pelu.exe");
  EXPECT_FALSE(changeExtensionAndRename(dll, "."));  // too short: nothing happens
  EXPECT_TRUE(isExistingFile(dll));
  EXPECT_TRUE(changeExtensionAndRename(dll, ".exe"));
  EXPECT_TRUE(isExistingFile(dir.path.string() + "/file/Kavrin/pelu.exe"));
  EXPECT_FALSE(isExistingFile(dll));
  EXPECT_FALSE(changeExtensionAndRename(dll, ".exe"));  // gone

  // A rename never replaces a file that is already there.
  const std::string other = dir.file("file/Kavrin/pelu.dll", "new");
  // The target "pelu.exe" already holds "x" from the earlier rename, so the rename must fail and
  // leave both files as they were.
  EXPECT_FALSE(renameIfValidPath(other, dir.path.string() + "/file/Kavrin/pelu.exe"));
  EXPECT_TRUE(isExistingFile(other));
  EXPECT_EQ(readFileText(dir.path / "file/Kavrin/pelu.exe"), "x");
  // Nor a folder, and an invalid target name is never tried.
  const std::string folder = dir.dir("file/Sub");
  EXPECT_FALSE(renameNoReplace(other, folder));
  EXPECT_FALSE(renameIfValidPath(other, dir.path.string() + "/file/a:b"));
  // A non-ASCII name in a plain folder is accepted and the file really moves.
  EXPECT_TRUE(renameIfValidPath(other, dir.path.string() + "/file/记录.dll"));
  EXPECT_TRUE(isExistingFile(dir.path.string() + "/file/记录.dll"));
}

// A valid path starts with "/", ends in a non-empty component, and contains none of ? : < > | * "
// or backslash.
TEST(Launching, ValidPathsAreAbsoluteWithAPlainLastComponent) {
  const std::pair<const char*, bool> cases[] = {
      {"/home/u/a.txt", true}, {"/记录.txt", true}, {"/a/b.c/d", true}, {"relative/b.exe", false},
      {"home/a.txt", false},   {"/home/u/", false}, {"/", false},       {"", false},
      {"/a/b?.txt", false},    {"/a/b:c", false},   {"/a/<b>", false},  {"/a/b|c", false},
      {"/a/b*", false},        {"/a/\"b\"", false}, {"/a/b\\c", false}};
  for (const auto& [path, valid] : cases) EXPECT_EQ(isValidWindowsPath(path), valid) << path;
}

}  // namespace
}  // namespace lz
