/*
 * Checks ReplacingFile and the leftover cleanup in a temporary folder. Content goes to a hidden
 * temporary beside the target, written through the object or by another library opening
 * temporaryPath, and only commit puts it in place. An abandoned object removes its temporary, and
 * removeLeftoverTemporaries deletes the ones a killed process left behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/AtomicFile.h"
#include "support/TempFolder.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

class ReplacingFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = lz::test::makeTempFolder("lz-replacing"); }
  void TearDown() override { fs::remove_all(dir); }
  std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Counts the folder's entries, so a temporary left after a commit or an abandoned write would
  // show as more than one.
  std::size_t entries() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})); }
  fs::path dir;
};

TEST_F(ReplacingFileTest, CommitReplacesTheTargetAndKeepsItsPermissionBits) {
  const fs::path target = dir / "index.bin";
  std::ofstream(target) << "old";
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);

  ReplacingFile file(target);
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.temporaryPath().parent_path(), dir);
  EXPECT_TRUE(file.write("new ") && file.write("content"));
  EXPECT_EQ(read(target), "old");  // nothing seen before the commit
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(read(target), "new content");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // The replaced file keeps the old file's 0600 bits, and the single entry shows the temporary is
  // gone.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplacingFileTest, ContentWrittenByNameCountsAndAnAbandonedFileLeavesNoTrace) {
  const fs::path target = dir / "out.zip";
  {
    ReplacingFile file(target);
    // A library that opens the file by its name, as the archive writers do.
    std::FILE* byName = std::fopen(file.temporaryPath().c_str(), "wb");
    ASSERT_NE(byName, nullptr);
    std::fputs("archive", byName);
    std::fclose(byName);
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(read(target), "archive");
  {
    ReplacingFile file(target);
    EXPECT_TRUE(file.write("half"));
  }  // never committed: a cancelled or failed run
  EXPECT_EQ(read(target), "archive");
  EXPECT_EQ(entries(), 1u);
  // A target whose folder does not exist gives a file that is not open.
  EXPECT_FALSE(ReplacingFile(dir / "missing-folder" / "x").isOpen());
}

TEST_F(ReplacingFileTest, LeftoversOfKilledWritesAreRecognisedAndOnlyTheyAreRemoved) {
  struct Case {
    const char* name;
    bool leftover;
  } cases[] = {
      {".config.ini.lz-part-a1B2c3", true},
      {".p2.jpg.lz-part-ZZZZZZ", true},
      {"config.ini.lz-part-a1B2c3", false},  // not hidden: a user's file
      {".config.ini.lz-part-a1B2c", false},
      {".config.ini.lz-part-a1B2c!", false},
      {".config.ini.XXXXXX", false},
      {".hidden", false},
      {"", false},
  };
  // A leftover name is hidden and ends in ".lz-part-" plus exactly six letters or digits. Five
  // characters, a '!', another suffix or a missing leading dot all fail.
  for (const Case& c : cases) EXPECT_EQ(isLeftoverTemporary(c.name), c.leftover) << c.name;

  {
    // Its own temporary is removed when this scope ends, so only the copy made below remains for
    // the cleanup to find.
    ReplacingFile killed(dir / "config.ini");
    ASSERT_TRUE(killed.isOpen());
    EXPECT_TRUE(isLeftoverTemporary(killed.temporaryPath().filename().string()));
    // A killed process never runs the destructor: keep the file by forgetting it.
    fs::copy_file(killed.temporaryPath(), dir / ".config.ini.lz-part-Kil1ed");
  }
  std::ofstream(dir / "config.ini.lz-part-a1B2c3") << "user data";
  // Exactly one removal: the hidden copy goes, and the visible file with the same suffix stays.
  EXPECT_EQ(removeLeftoverTemporaries(dir), 1u);
  EXPECT_TRUE(fs::exists(dir / "config.ini.lz-part-a1B2c3"));
  EXPECT_FALSE(fs::exists(dir / ".config.ini.lz-part-Kil1ed"));
}

}  // namespace
}  // namespace lz
