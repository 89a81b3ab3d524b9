/*
 * Exercises copyIntoPlace, bytesToCopy, temporaryPatternFor and removeCopyLeftovers inside a fresh
 * TempDir that holds a "from" and a "to" folder. Each test builds sources in "from" with raw POSIX
 * calls or TempDir, copies them into "to" through one CopyProgress, and then checks the result
 * with stat, pread and directory listings. The checks cover three things: the copy must appear
 * only under its final name, with no temporary left beside it; it must keep holes, mode, times and
 * symlinks; and a refused, cancelled or failed copy must leave nothing new behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "settings/AtomicFile.h"
#include "workspace/FileCopy.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

// Sorted so that comparing against an expected vector does not depend on the order in which the
// directory is read.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads at most four bytes at the offset. A failed pread returns -1, which is clamped to 0 and
// gives an empty string, so the comparison fails instead of reading garbage.
std::string bytesAt(const fs::path& file, off_t offset) {
  std::string bytes(4, '\0');
  const int fd = ::open(file.c_str(), O_RDONLY);
  bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(::pread(fd, bytes.data(), bytes.size(), offset), 0)));
  ::close(fd);
  return bytes;
}

// Members initialise in declaration order, so root must come before from and to, which create
// their folders inside it.
class FileCopyTest : public ::testing::Test {
 protected:
  TempDir root;
  fs::path from = root.dir("from");
  fs::path to = root.dir("to");
  // Shared by every call in one test, so a cancelled flag set midway also applies to all later
  // calls in that test.
  CopyProgress progress;
};

TEST_F(FileCopyTest, ASparseFileStaysSparseAndKeepsContentModeAndTimes) {
  const fs::path source = from / "disk.img";
  {
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
    // 256 << 20 is 268435456, so "tail" lands at 268435452 and ends exactly at 256 MiB, making
    // that the file size.
    ASSERT_EQ(::pwrite(fd, "tail", 4, (256 << 20) - 4), 4);  // 256 MiB, nearly all hole
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
  }
  const fs::path target = to / "disk.img";
  EXPECT_EQ(copyIntoPlace(source, target, progress), CopyOutcome::Copied);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 256 << 20);
  // st_blocks counts 512-byte units. Under 16 MiB allocated means the holes were not written out
  // as zeroes.
  EXPECT_LT(info.st_blocks * 512, 16 << 20) << "the holes were filled in";
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
  // Progress counts the full logical size, holes included, not only the 8 bytes of data.
  EXPECT_EQ(progress.bytesDone.load(), static_cast<std::uint64_t>(256 << 20));
  EXPECT_EQ(bytesAt(target, 0), "head");
  EXPECT_EQ(bytesAt(target, (256 << 20) - 4), "tail");
  // Any temporary used during the copy must be gone, leaving only the final name.
  EXPECT_EQ(namesIn(to), std::vector<std::string>{"disk.img"}) << "a temporary was left";
}

TEST_F(FileCopyTest, ATakenNameKeepsItsFileAndACancelledCopyLeavesNothing) {
  const fs::path source = root.file("from/a.txt", std::string(1 << 20, 'a'));
  root.file("to/a.txt", "mine");
  // An occupied target is refused rather than overwritten.
  EXPECT_EQ(copyIntoPlace(source, to / "a.txt", progress), CopyOutcome::TargetExists);
  EXPECT_EQ(contentOf(to / "a.txt"), "mine");

  // Cancelled before or during: neither the name nor a temporary is left.
  progress.cancelled = true;
  // The flag is set before the call, so both the single file and the tree below stop without
  // creating anything.
  EXPECT_EQ(copyIntoPlace(source, to / "b.txt", progress), CopyOutcome::Cancelled);
  root.file("from/tree/inner/c.txt", "c");
  EXPECT_EQ(copyIntoPlace(from / "tree", to / "tree", progress), CopyOutcome::Cancelled);
  EXPECT_EQ(namesIn(to), std::vector<std::string>{"a.txt"});
}

TEST_F(FileCopyTest, AFolderTreeArrivesWholeWithLinksAndModes) {
  root.file("from/tree/inner/c.txt", "c");
  root.file("from/tree/top.txt", "top");
  fs::create_symlink("inner/c.txt", from / "tree" / "link");
  ::chmod((from / "tree" / "inner").c_str(), 0750);
  EXPECT_EQ(copyIntoPlace(from / "tree", to / "tree", progress), CopyOutcome::Copied);
  EXPECT_EQ(contentOf(to / "tree/inner/c.txt"), "c");
  EXPECT_EQ(contentOf(to / "tree/top.txt"), "top");
  EXPECT_EQ(fs::read_symlink(to / "tree/link"), "inner/c.txt");
  EXPECT_EQ(fs::status(to / "tree/inner").permissions(), static_cast<fs::perms>(0750));
  EXPECT_EQ(namesIn(to), std::vector<std::string>{"tree"});
  // Only file contents count: "c" is 1 byte and "top" is 3, giving 4. The folders and the symlink
  // add nothing.
  EXPECT_EQ(bytesToCopy(from / "tree"), 4u);

  // A part that cannot be read fails the whole copy: no half tree looks like a whole one.
  ::chmod((from / "tree" / "inner" / "c.txt").c_str(), 0);
  // A user who can read any file regardless of mode would make this check meaningless, so it runs
  // only when the read is really refused.
  if (::access((from / "tree" / "inner" / "c.txt").c_str(), R_OK) != 0) {
    EXPECT_EQ(copyIntoPlace(from / "tree", to / "again", progress), CopyOutcome::Failed);
    EXPECT_EQ(namesIn(to), std::vector<std::string>{"tree"});
  }
}

TEST_F(FileCopyTest, LeftoversOfKilledCopiesGoButTheUsersFilesStay) {
  const fs::path target = to / "big.iso";
  // The pattern is fed to mkstemp and mkdtemp, so it must end in the XXXXXX they replace; this
  // mimics what a killed copy leaves.
  std::string file = temporaryPatternFor(target);
  ::close(::mkstemp(file.data()));
  std::string folder = temporaryPatternFor(to / "photos");
  ASSERT_TRUE(::mkdtemp(folder.data()));
  // The leftover folder is given content, so removal has to handle a non-empty folder.
  root.file(fs::path(folder).lexically_relative(root.path) / "one.jpg", "x");
  root.file("to/.hidden", "keep");
  // This name resembles a leftover but did not come from the pattern, so it must be kept.
  root.file("to/notes.lz-part-abcdef", "keep");
  // The count is the one temporary file and the one temporary folder.
  EXPECT_EQ(removeCopyLeftovers(to), 2u);
  EXPECT_EQ(namesIn(to), (std::vector<std::string>{".hidden", "notes.lz-part-abcdef"}));
}

}  // namespace
}  // namespace lz
