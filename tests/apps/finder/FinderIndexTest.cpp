/*
 * Tests for building, saving and loading the file index. buildIndex runs IndexBuilder's name walk
 * and then its stat pass, so every index in these tests already carries sizes and times. The tests
 * check four things: which paths the walk lists, that an empty index saves and loads, the modes
 * that prepareIndexLocation and save give the index file and its folder, and that load refuses a
 * file whose scope, bytes, length or version differ from what save wrote. SavedIndexTest saves one
 * small tree in SetUp, and its two tests read and rewrite that file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "FinderTestTree.h"
#include "finder/IndexBuilder.h"
#include "settings/AtomicFile.h"

namespace lz::finder {
namespace {

using testing::livePaths;
using testing::TempTree;
namespace fs = std::filesystem;

// Both passes, as the tool runs them: names, then sizes and times.
std::unique_ptr<FileIndex> buildIndex(const fs::path& root) {
  // The stop flag stays false, so nothing asks the build to cancel. The 3 is passed to the builder
  // as given.
  std::atomic<bool> stop{false};
  IndexBuilder builder(folderScope(root.string()), stop, 3);
  auto index = builder.build();
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint32_t> mtimes;
  // A null index and a failed stat pass both give nullptr, so each caller's ASSERT_TRUE catches
  // either failure.
  if (!index || !builder.readStats(*index, sizes, mtimes)) return nullptr;
  // applyStats takes the two vectors that readStats just filled for this same index.
  index->applyStats(sizes, mtimes);
  return index;
}

TEST(IndexBuilderTest, ListsEverythingOnceWithoutFollowingLinks) {
  TempTree tree;
  tree.file("a.txt", "12345");
  tree.file("sub/b.txt");
  tree.file("sub/deeper/c.txt");
  tree.file(".hidden/d.txt");
  // sub/loop points back up at the root. It must appear once as an entry and must not be a
  // directory (check 3); following it would walk the tree again.
  fs::create_directory_symlink("..", tree.root() / "sub/loop");  // a loop if followed
  tree.file("locked/secret.txt");
  // With no permissions on locked, the walk still lists the folder itself, but secret.txt inside
  // it is missing from the expected set.
  fs::permissions(tree.root() / "locked", fs::perms::none);
  // The root and the three folders below get read and execute for others, while locked stays
  // closed to everyone.
  fs::permissions(tree.root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  for (const char* folder : {"sub", "sub/deeper", ".hidden"})
    fs::permissions(tree.root() / folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);

  const std::string r = tree.root().string();
  // Each check returns its own code, so the EXPECT_EQ below tells which one failed: 1 no index, 2
  // wrong paths, 3 link taken as folder, 4 wrong size, 6 stats missing, 5 incomplete name order.
  const int failures = testing::runUnprivileged([&] {
    auto index = buildIndex(tree.root());
    if (!index) return 1;
    const std::set<std::string> expected = {r,
                                            r + "/a.txt",
                                            r + "/sub",
                                            r + "/sub/b.txt",
                                            r + "/sub/deeper",
                                            r + "/sub/deeper/c.txt",
                                            r + "/sub/loop",
                                            r + "/.hidden",
                                            r + "/.hidden/d.txt",
                                            r + "/locked"};
    const auto found = livePaths(*index);
    if (found != expected) {
      for (const auto& path : found) std::fprintf(stderr, "found %s\n", path.c_str());
      return 2;
    }
    for (std::uint32_t id = 0; id < index->size(); ++id) {
      if (index->name(id) == "loop" && index->isDirectory(id)) return 3;  // the link is a link
      if (index->name(id) == "a.txt" && index->fileSize(id) != 5) return 4;
      // After both passes no entry may still wait for its stats, and the folder sub must have a
      // nonzero modification time.
      if (index->statPending(id) || (index->name(id) == "sub" && index->mtime(id) == 0)) return 6;
    }
    // The name order must hold exactly one id per entry.
    return index->order(SortColumn::Name).size() == index->size() ? 0 : 5;
  });
  EXPECT_EQ(failures, 0);
}

TEST(IndexBuilderTest, MissingRootGivesAnEmptyIndexThatSavesAndLoads) {
  // A root that does not exist still gives an index; it just has zero entries.
  auto index = buildIndex("/nonexistent/lz-finder");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->size(), 0u);
  TempTree tree;
  const std::string file = (tree.root() / "empty.idx").string();
  ASSERT_TRUE(index->save(file, "scope"));
  auto loaded = FileIndex::load(file, "scope");  // no arrays to copy
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), 0u);
}

mode_t modeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The index lists every file name on the machine: nobody else may read it, whatever the
// umask, and a killed write leaves nothing behind after the next start.
TEST(IndexFileTest, PrivateWhateverTheUmaskAndNoLeftovers) {
  TempTree tree;
  // Under umask 0 any created file would be open to all, so the 0700 and 0600 checks below show
  // that the code sets those modes itself.
  const mode_t oldMask = ::umask(0);
  auto index = buildIndex(tree.folder("walked"));
  ASSERT_TRUE(index);

  // A new folder and a new file.
  const fs::path own = tree.root() / "run/file/Everything";
  prepareIndexLocation((own / "Everything.idx").string(), true);
  EXPECT_EQ(modeOf(own), 0700u);
  ASSERT_TRUE(index->save((own / "Everything.idx").string(), "scope"));
  EXPECT_EQ(modeOf(own / "Everything.idx"), 0600u);

  // Wide ones from an earlier version are narrowed at start; a folder named on the command
  // line (which may be shared) is left as it is.
  ::umask(022);
  const fs::path shared = tree.folder("shared");
  fs::permissions(shared, fs::perms::all);
  fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read | fs::perms::group_exec |
                           fs::perms::others_exec);
  tree.file("shared/wide.idx", "x");
  fs::permissions(shared / "wide.idx",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The false call narrows the wide file to 0600 but leaves the shared folder at 0777. The true
  // call on the tool's own folder narrows it back to 0700.
  prepareIndexLocation((shared / "wide.idx").string(), false);
  prepareIndexLocation((own / "Everything.idx").string(), true);
  EXPECT_EQ(modeOf(shared / "wide.idx"), 0600u);
  EXPECT_EQ(modeOf(shared), 0777u);
  EXPECT_EQ(modeOf(own), 0700u);

  // Replacing a wide file (written by hand after the start) gives a private one, too.
  fs::permissions(shared / "wide.idx", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // Saving over a 0604 file leaves a 0600 file in its place.
  ASSERT_TRUE(index->save((shared / "wide.idx").string(), "scope"));
  EXPECT_EQ(modeOf(shared / "wide.idx"), 0600u);

  // What a write killed half-way left goes; other hidden files stay.
  tree.file("run/file/Everything/.Everything.idx.lz-part-Ab12Cd", "half");
  tree.file("run/file/Everything/.keep", "mine");
  prepareIndexLocation((own / "Everything.idx").string(), true);
  EXPECT_FALSE(fs::exists(own / ".Everything.idx.lz-part-Ab12Cd"));
  EXPECT_TRUE(fs::exists(own / ".keep"));
  ::umask(oldMask);
}

class SavedIndexTest : public ::testing::Test {
 protected:
  // The names include a Chinese one and one with the invalid byte 0xFF. The index is saved under
  // scope "scope"; bytes() and write() then read and overwrite that file raw.
  void SetUp() override {
    tree.file("docs/报告.txt", "x");
    tree.file("docs/b\xFF.bin");
    tree.file("z.txt");
    index = buildIndex(tree.root());
    file = (tree.root() / "index.idx").string();
    ASSERT_TRUE(index->save(file, "scope"));
  }
  std::string bytes() {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const std::string& data) { std::ofstream(file, std::ios::binary | std::ios::trunc) << data; }

  TempTree tree;
  std::unique_ptr<FileIndex> index;
  std::string file;
};

TEST_F(SavedIndexTest, RoundTripKeepsEntriesAndOrderAndDropsDeleted) {
  auto loaded = FileIndex::load(file, "scope");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(livePaths(*loaded), livePaths(*index));
  EXPECT_EQ(loaded->order(SortColumn::Name).size(), loaded->size());
  // A save must leave nothing in the tree root that isLeftoverTemporary would take for a leftover.
  for (const auto& entry : fs::directory_iterator(tree.root()))
    EXPECT_FALSE(isLeftoverTemporary(entry.path().filename().string())) << entry.path();

  // docs is marked deleted, and propagateDeletions carries that to its two files. The name order
  // is then updated before the save, so only the root and z.txt load back.
  for (std::uint32_t id = 0; id < index->size(); ++id)
    if (index->name(id) == "docs") index->markDeleted(id);
  index->propagateDeletions();
  index->updateNameOrder(static_cast<std::uint32_t>(index->size()));
  ASSERT_TRUE(index->save(file, "scope"));
  loaded = FileIndex::load(file, "scope");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(livePaths(*loaded), (std::set<std::string>{tree.root().string(), tree.root().string() + "/z.txt"}));
}

TEST_F(SavedIndexTest, DamagedOrForeignFilesAreNotTrusted) {
  const std::string good = bytes();
  // The bytes are unchanged, but the scope differs, so load refuses the file.
  EXPECT_FALSE(FileIndex::load(file, "other scope"));
  EXPECT_FALSE(FileIndex::load(file + ".missing", "scope"));

  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;  // one byte in the names
  write(flipped);
  EXPECT_FALSE(FileIndex::load(file, "scope"));

  // The file is three bytes short of what save wrote.
  write(good.substr(0, good.size() - 3));
  EXPECT_FALSE(FileIndex::load(file, "scope"));

  std::string otherVersion = good;
  otherVersion[8] = 2;  // the version field after the magic
  write(otherVersion);
  EXPECT_FALSE(FileIndex::load(file, "scope"));

  write("not an index at all");
  EXPECT_FALSE(FileIndex::load(file, "scope"));

  // Writing the unchanged bytes back loads again, so each refusal above came from its own edit
  // alone.
  write(good);
  EXPECT_TRUE(FileIndex::load(file, "scope"));
}

}  // namespace
}  // namespace lz::finder
