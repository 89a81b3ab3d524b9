#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../net/LocalServer.h"
#include "ZipBuilder.h"
#include "platform/TextCodec.h"
#include "tools/SafeUnzip.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

// Everything below `root`, as relative paths, so a test sees any file that was left or escaped.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.push_back(fs::relative(entry.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

class SafeUnzipTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path target = dir / "file" / "Zeldor";
};

TEST_F(SafeUnzipTest, UnpacksNamesFoldersAndModes) {
  const auto archive = dir / "Zeldor1.zip";
  {
    test::ZipBuilder zip(archive);
    zip.add("readme.txt", "stored text", {.deflate = false})
        .add("bin/tool", std::string(5000, 'x'), {.unixMode = S_IFREG | 0755})
        .add(utf8ToGb18030("数据/说明.txt"), "gb name")
        .add("图片/标志.txt", "utf-8 name", {.utf8Flag = true})
        .add("win\\sub\\file.txt", "backslash folders")
        .add("empty/", "")
        .add("link", "/etc/passwd", {.unixMode = S_IFLNK | 0777});
  }
  ASSERT_EQ(SafeUnzip(archive, target), 1);

  EXPECT_EQ(tree(target),
            (std::vector<std::string>{"bin", "bin/tool", "empty", "readme.txt", "win", "win/sub", "win/sub/file.txt",
                                      "图片", "图片/标志.txt", "数据", "数据/说明.txt"}));
  EXPECT_EQ(test::readFile(target / "readme.txt"), "stored text");
  EXPECT_EQ(test::readFile(target / "bin/tool"), std::string(5000, 'x'));
  EXPECT_EQ(test::readFile(target / "数据/说明.txt"), "gb name");
  EXPECT_TRUE((fs::status(target / "bin/tool").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_TRUE((fs::status(target / "readme.txt").permissions() & fs::perms::owner_exec) == fs::perms::none);
  EXPECT_EQ(tree(target.parent_path()).size(), tree(target).size() + 1) << "no staging folder left beside the target";
}

TEST_F(SafeUnzipTest, MergesIntoAnExistingFolder) {
  test::writeFile(target / "Zeldor.exe", "from group 1");
  test::writeFile(target / "data/a.txt", "old");
  const auto archive = dir / "Zeldor2.zip";
  test::ZipBuilder(archive).add("data/a.txt", "new").add("data/b.txt", "added");
  ASSERT_EQ(SafeUnzip(archive, target), 1);
  EXPECT_EQ(test::readFile(target / "Zeldor.exe"), "from group 1");
  EXPECT_EQ(test::readFile(target / "data/a.txt"), "new");
  EXPECT_EQ(test::readFile(target / "data/b.txt"), "added");
}

TEST_F(SafeUnzipTest, RefusesArchivesReachingOutsideTheTarget) {
  const std::string sandbox = "../../../outside.txt";
  struct Case {
    std::string archive;  // a file of tests/data/tools, or built from `entry`
    std::string entry;
  };
  const Case cases[] = {
      {"zip-slip.zip", ""},   {"zip-slip-win.zip", ""}, {"", sandbox},
      {"", "ok/../../x.txt"}, {"", "..\\..\\x.txt"},    {"", "/tmp/abs.txt"},
      {"", "C:/x.txt"},       {"", "c:x.txt"},          {"", "\\\\server\\share\\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive + c.entry);
    test::TempDir sandboxDir;
    const fs::path inner = sandboxDir / "a/b/file/Kavrin";
    test::writeFile(inner / "keep.txt", "untouched");
    fs::path archive = fs::path(LZ_TEST_DATA_DIR) / "tools" / c.archive;
    if (c.archive.empty()) {
      archive = sandboxDir / "bad.zip";
      test::ZipBuilder(archive).add("good.txt", "fine").add(c.entry, "escaped");
    }
    const auto before = tree(sandboxDir.path());
    EXPECT_EQ(SafeUnzip(archive, inner), 0);
    EXPECT_EQ(tree(sandboxDir.path()), before);
  }
}

TEST_F(SafeUnzipTest, RefusesAnEntryWithABadChecksumAndUnreadableArchives) {
  const auto archive = dir / "damaged.zip";
  test::ZipBuilder(archive).add("a.txt", "first entry").add("b.txt", "PAYLOAD-TO-DAMAGE", {.deflate = false});
  std::string bytes = test::readFile(archive);
  bytes[bytes.find("PAYLOAD")] = 'X';
  test::writeFile(archive, bytes);
  test::writeFile(dir / "garbage.zip", "this is not a zip archive");

  EXPECT_EQ(SafeUnzip(archive, target), 0);
  EXPECT_EQ(SafeUnzip(dir / "garbage.zip", target), 0);
  EXPECT_EQ(SafeUnzip(dir / "missing.zip", target), 0);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_empty(target.parent_path())) << "no staging folder left beside the target";
}

}  // namespace
}  // namespace lz
