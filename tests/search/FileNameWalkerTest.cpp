/*
 * Tests for FileNameWalker, which walks a directory tree and calls back with each file whose name
 * contains a given text, on trees built by TempTree. walkFor and walkWithHelpers collect the
 * matches in the order they are reported. expectedOrder rebuilds the promised order with readdir,
 * so multi-threaded walks can be compared with it entry by entry. The stop flag passed to the
 * walker is set from inside the callback to test that a walk ends early.
 */
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "TempTree.h"
#include "search/FileNameWalker.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// Walks with no helper threads and no stop request, returning matches in the order they were
// reported.
std::vector<std::string> walkFor(const std::string& root, const std::string& text) {
  std::atomic<bool> stop{false};
  std::vector<std::string> found;
  FileNameWalker walker(text, stop, [&](const std::string& path) { found.push_back(path); });
  walker.walk(root);
  return found;
}

std::vector<std::string> walkWithHelpers(const std::string& root, const std::string& text, unsigned helpers) {
  std::atomic<bool> stop{false};
  std::vector<std::string> found;
  FileNameWalker walker(text, stop, [&](const std::string& path) { found.push_back(path); });
  walker.setHelperThreads(helpers);
  walker.walk(root);
  return found;
}

// The order the walk promises, the plain way: a directory's matches in listing order, then
// each subdirectory in listing order.
void expectedOrder(const std::string& directory, const std::string& text, std::vector<std::string>& out) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  std::vector<std::string> subdirectories;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // d_type reports a link to a directory as a link, so such links are neither entered nor
    // matched, as with the walker. Dot directories are skipped, but a dot-named file can still
    // match.
    if (entry->d_type == DT_DIR) {
      if (name[0] != '.') subdirectories.push_back(directory + "/" + name);
    } else if (name.find(text) != std::string::npos) {
      out.push_back(directory + "/" + name);
    }
  }
  closedir(dir);
  // Recursing only after the listing is read puts a directory's own matches before those of its
  // subdirectories.
  for (const auto& sub : subdirectories) expectedOrder(sub, text, out);
}

// Enough directories that helper threads list some of them while others are passed on.
void fillWideTree(test::TempTree& tree) {
  // 6 × 6 × 5 gives 180 leaf folders, each with one hit and one miss; the two extra hits make the
  // 182 expected below.
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      for (int c = 0; c < 5; ++c) {
        const std::string dir = "a" + std::to_string(a) + "/b" + std::to_string(b) + "/c" + std::to_string(c);
        tree.file(dir + "/hit-" + std::to_string(c) + ".txt");
        tree.file(dir + "/miss.dat");
      }
  tree.file("a2/hit-top.txt");
  tree.file("a3/b1/hit-mid.txt");
}

// An item that is missing gets the list's size as its position.
std::ptrdiff_t positionOf(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) - list.begin();
}

// "A.TXT" does not match "txt", and a link to a file is listed like a file.
TEST(FileNameWalker, MatchesFileNamesOnlyCaseSensitivelyAndSkipsDotDirectories) {
  test::TempTree tree;
  tree.file("a.txt");
  tree.file("notes.txt.bak");
  tree.file("A.TXT");
  tree.file(".hidden.txt");
  tree.file("txt/inner.dat");    // a directory named txt is entered but never listed
  tree.file(".git/config.txt");  // never entered
  tree.file("sub/b.txt");
  tree.file("sub/.cache/c.txt");  // never entered, at any depth
  tree.file("sub/deeper/d.txt");
  tree.symlink("a.txt", "link-to-file.txt");
  tree.symlink(tree.root(), "txt-loop");  // a link to a directory: neither followed nor listed

  const auto found = walkFor(tree.root(), "txt");

  EXPECT_THAT(found, UnorderedElementsAreArray({tree.path("a.txt"), tree.path("notes.txt.bak"),
                                                tree.path(".hidden.txt"), tree.path("link-to-file.txt"),
                                                tree.path("sub/b.txt"), tree.path("sub/deeper/d.txt")}));
  // A directory's own matches come before those of its subdirectories.
  EXPECT_LT(positionOf(found, tree.path("notes.txt.bak")), positionOf(found, tree.path("sub/b.txt")));
  EXPECT_LT(positionOf(found, tree.path("sub/b.txt")), positionOf(found, tree.path("sub/deeper/d.txt")));
}

TEST(FileNameWalker, KeepsOddNamesAsTheirBytes) {
  test::TempTree tree;
  tree.file("bad\xff.log");
  tree.file("two\nlines.log");
  tree.file("报告.log");

  // The trailing slash on the root must not double the slash in the reported paths.
  EXPECT_THAT(
      walkFor(tree.root() + "/", ".log"),
      UnorderedElementsAreArray({tree.path("bad\xff.log"), tree.path("two\nlines.log"), tree.path("报告.log")}));
  EXPECT_THAT(walkFor(tree.root(), "报告"), ElementsAre(tree.path("报告.log")));
}

// A missing root yields nothing rather than an error, and a folder named as a mount point is not
// entered.
TEST(FileNameWalker, PassesOverMissingRootsAndNamedMountPoints) {
  test::TempTree tree;
  tree.file("kept/a.txt");
  tree.file("mounted/b.txt");

  EXPECT_TRUE(walkFor(tree.path("no-such-dir"), "txt").empty());

  std::atomic<bool> stop{false};
  std::vector<std::string> found;
  FileNameWalker walker("txt", stop, [&](const std::string& path) { found.push_back(path); });
  walker.setMountPoints({tree.path("mounted")});
  walker.walk(tree.root());
  EXPECT_THAT(found, ElementsAre(tree.path("kept/a.txt")));
}

// The callback stops the walk after the first match; the three files in the root show that the
// next match is never reported.
TEST(FileNameWalker, StopsBeforeTheNextMatchOrSubdirectory) {
  test::TempTree tree;
  for (const char* name : {"1.txt", "2.txt", "3.txt", "sub/4.txt"}) tree.file(name);

  std::atomic<bool> stop{false};
  std::vector<std::string> found;
  FileNameWalker walker("txt", stop, [&](const std::string& path) {
    found.push_back(path);
    stop = true;
  });
  walker.walk(tree.root());
  EXPECT_EQ(found.size(), 1u);
}

TEST(FileNameWalker, KeepsTheListingOrderWhateverTheNumberOfThreads) {
  test::TempTree tree;
  fillWideTree(tree);
  std::vector<std::string> expected;
  expectedOrder(tree.root(), "hit", expected);
  ASSERT_EQ(expected.size(), 182u);

  // Each helper count is run five times, since thread timing differs from run to run.
  for (unsigned helpers : {0u, 1u, 3u})
    for (int run = 0; run < 5; ++run) EXPECT_EQ(walkWithHelpers(tree.root(), "hit", helpers), expected) << helpers;
}

TEST(FileNameWalker, ReadsDirectoriesLargerThanOneListingBuffer) {
  test::TempTree tree;
  const std::string padding(100, 'p');
  // 1500 entries with names of over 100 bytes; every hundredth is a hit, giving 15, and
  // zz/last.hit makes 16.
  for (int i = 0; i < 1500; ++i) tree.file("big/" + std::to_string(i) + padding + (i % 100 == 0 ? ".hit" : ".no"));
  tree.file("big/zz/last.hit");
  EXPECT_EQ(walkFor(tree.root(), ".hit").size(), 16u);
}

TEST(FileNameWalker, StopsPartWayWithHelpersListingAhead) {
  test::TempTree tree;
  fillWideTree(tree);
  std::vector<std::string> expected;
  expectedOrder(tree.root(), "hit", expected);

  // Stopping after n matches must report exactly the first n in the promised order, with nothing
  // from folders the helpers had already listed.
  for (std::size_t stopAfter : {1u, 7u, 90u}) {
    std::atomic<bool> stop{false};
    std::vector<std::string> found;
    FileNameWalker walker("hit", stop, [&](const std::string& path) {
      found.push_back(path);
      if (found.size() == stopAfter) stop = true;
    });
    walker.setHelperThreads(2);
    walker.walk(tree.root());
    EXPECT_EQ(found, std::vector<std::string>(expected.begin(), expected.begin() + stopAfter));
  }
}

}  // namespace
}  // namespace lz
