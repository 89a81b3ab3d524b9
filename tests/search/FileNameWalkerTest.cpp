#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "TempTree.h"
#include "search/FileNameWalker.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> walkFor(const std::string& root, const std::string& text) {
  std::atomic<bool> stop{false};
  std::vector<std::string> found;
  FileNameWalker walker(text, stop, [&](const std::string& path) { found.push_back(path); });
  walker.walk(root);
  return found;
}

std::ptrdiff_t positionOf(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) - list.begin();
}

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

  EXPECT_THAT(
      walkFor(tree.root() + "/", ".log"),
      UnorderedElementsAreArray({tree.path("bad\xff.log"), tree.path("two\nlines.log"), tree.path("报告.log")}));
  EXPECT_THAT(walkFor(tree.root(), "报告"), ElementsAre(tree.path("报告.log")));
}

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

}  // namespace
}  // namespace lz
