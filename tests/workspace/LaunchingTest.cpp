#include "WorkspaceFixture.h"
#include "workspace/Launching.h"

namespace lz {
namespace {

TEST(Launching, EndProcessesByName) {
  FakeProcesses processes;
  processes.running = {{10, "pelu.exe"}, {11, "pelu"}, {12, "Pelu.exe"}, {13, "bash"}, {14, "pelu.exe"}};
  EXPECT_TRUE(endProcessesByName(processes, "pelu.exe"));
  EXPECT_EQ(processes.terminated, (std::vector<int>{10, 11, 14}));
  EXPECT_TRUE(endProcessesByName(processes, "bash2"));
  EXPECT_EQ(processes.running.size(), 2u);
}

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
  EXPECT_FALSE(isExistingFile(dir.path.string() + "/file"));
  EXPECT_FALSE(isExistingFile(dir.path.string() + "/missing"));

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
  EXPECT_FALSE(renameIfValidPath(other, dir.path.string() + "/file/Kavrin/pelu.exe"));
  EXPECT_TRUE(isExistingFile(other));

  const std::pair<const char*, bool> valid[] = {{"/a/b.exe", true},   {"relative/b.exe", false}, {"/a/", false},
                                                {"/a/b?.exe", false}, {"/a/b:c", false},         {"/a/b\"c", false}};
  for (const auto& [path, ok] : valid) EXPECT_EQ(isValidWindowsPath(path), ok) << path;
}

}  // namespace
}  // namespace lz
