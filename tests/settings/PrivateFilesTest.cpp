// What holds the user's content is the user's alone, whatever the umask; what killed writes
// left is gone at the next start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/RunFolder.h"
#include "platform/SqliteRecordTable.h"
#include "settings/AtomicFile.h"
#include "settings/IniFile.h"
#include "support/TempFolder.h"
#include "tools/ToolDeployment.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000;
}

void writeWithMode(const fs::path& file, const std::string& text, unsigned mode) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
  ::chmod(file.c_str(), mode);
}

// The umask most desktops start programs with: new files readable by everyone.
class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override { m_oldMask = ::umask(022); }
  void TearDown() override { ::umask(m_oldMask); }
  test::TempFolder dir{"lz-private"};

 private:
  mode_t m_oldMask = 0;
};

TEST_F(PrivateFiles, ReplacedFilesAreNewAndStayPrivate) {
  const fs::path fresh = dir / "config.ini";
  ASSERT_TRUE(IniFile(fresh).writeSetting("s", "k", "1"));
  EXPECT_EQ(modeOf(fresh), 0600u);

  // A file an older copy made readable to others loses that on its next replacement ...
  const fs::path wide = dir / "memo-password";
  writeWithMode(wide, "old", 0644);
  ASSERT_TRUE(replaceFileAtomically(wide, "new", kPrivateFileMode));
  EXPECT_EQ(modeOf(wide), 0600u);

  // ... and a settings file that a write leaves unchanged (a tool's packaged one) as well.
  const fs::path packaged = dir / "tool.ini";
  writeWithMode(packaged, "[Hotkey]\r\nsnip=1\r\n", 0644);
  ASSERT_TRUE(IniFile(packaged).writeSetting("Hotkey", "snip", "1"));
  EXPECT_EQ(modeOf(packaged), 0600u);

  // A document for everyone keeps what it had: only private writes narrow.
  const fs::path shared = dir / "export.csv";
  writeWithMode(shared, "a", 0664);
  ASSERT_TRUE(replaceFileAtomically(shared, "b"));
  EXPECT_EQ(modeOf(shared), 0664u);
}

TEST_F(PrivateFiles, FoldersAreMadeAndNarrowedButLinksAndOthersFilesAreLeftAlone) {
  EXPECT_TRUE(makePrivateFolder(dir / "a" / "file"));
  EXPECT_EQ(modeOf(dir / "a" / "file"), 0700u);

  fs::create_directory(dir / "wide");
  ::chmod((dir / "wide").c_str(), 0777);
  EXPECT_TRUE(makePrivateFolder(dir / "wide"));
  EXPECT_EQ(modeOf(dir / "wide"), 0700u);

  // A link is never followed: what it points to keeps its mode.
  writeWithMode(dir / "target", "x", 0644);
  fs::create_symlink(dir / "target", dir / "link");
  EXPECT_FALSE(narrowToPrivate(dir / "link"));
  EXPECT_EQ(modeOf(dir / "target"), 0644u);
  fs::create_directory_symlink(dir / "wide", dir / "folderLink");
  EXPECT_FALSE(makePrivateFolder(dir / "folderLink"));

  EXPECT_FALSE(narrowToPrivate(dir / "missing"));
  if (::geteuid() == 0) {
    writeWithMode(dir / "theirs", "x", 0644);
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(narrowToPrivate(dir / "theirs"));
    EXPECT_EQ(modeOf(dir / "theirs"), 0644u);
  }
}

TEST_F(PrivateFiles, RecordTablesAndTheirJournalsArePrivate) {
  const fs::path file = dir / "file" / "db.edb";
  {
    auto table = SqliteRecordTable::open(file, memoTableLayout());
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->appendBlank());
    ASSERT_TRUE(table->writeText("标题", "秘密"));
    // The write-ahead log and its index exist while the table is open.
    for (const char* name : {"db.edb", "db.edb-wal", "db.edb-shm"}) {
      ASSERT_TRUE(fs::exists(dir / "file" / name)) << name;
      EXPECT_EQ(modeOf(dir / "file" / name), 0600u) << name;
    }
  }
  // A table an older copy left readable to others is narrowed when it is opened.
  ::chmod(file.c_str(), 0644);
  auto table = SqliteRecordTable::open(file, memoTableLayout());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->recordCount(), 1);
  EXPECT_EQ(modeOf(file), 0600u);
}

TEST_F(PrivateFiles, StartRemovesLeftoversOfKilledWritesAndNarrowsTheUsersFiles) {
  const fs::path run = dir.path();
  const fs::path leftovers[] = {run / ".config.ini.lz-part-Ab12Cd", run / "file" / ".memo-password.lz-part-x9Y8z7",
                                (run / kScreenshotConfig).parent_path() / ".config.ini.lz-part-000000",
                                (run / kOcrConfig).parent_path() / ".config.ini.lz-part-QwErTy"};
  for (const auto& leftover : leftovers) writeWithMode(leftover, "half", 0600);
  // The user's own files that merely look alike stay.
  const fs::path kept[] = {run / ".config.ini.lz-part-short", run / "config.ini.lz-part-Ab12Cd",
                           run / "file" / ".notes.bak"};
  for (const auto& file : kept) writeWithMode(file, "mine", 0644);

  const fs::path wide[] = {run / "config.ini",
                           run / "file" / "db.edb",
                           run / "file" / "db.edb-wal",
                           run / "file" / "cx.edb-shm",
                           run / "file" / "db.edb.damaged-20260101-000000",
                           run / "file" / "memo-password",
                           run / kScreenshotConfig,
                           run / kOcrConfig};
  for (const auto& file : wide) writeWithMode(file, "content", 0644);
  ::chmod((run / "file").c_str(), 0755);
  writeWithMode(dir / "elsewhere.txt", "x", 0644);
  fs::create_symlink(dir / "elsewhere.txt", run / "file" / "cx.edb");

  tidyRunFolder(run);

  for (const auto& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
  for (const auto& file : kept) EXPECT_EQ(modeOf(file), 0644u) << file;
  for (const auto& file : wide) EXPECT_EQ(modeOf(file), 0600u) << file;
  EXPECT_EQ(modeOf(run / "file"), 0700u);
  EXPECT_EQ(modeOf(dir / "elsewhere.txt"), 0644u);  // reached only through a link
}

}  // namespace
}  // namespace lz
