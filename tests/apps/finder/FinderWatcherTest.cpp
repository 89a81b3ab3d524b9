#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FinderTestTree.h"
#include "finder/IndexBuilder.h"
#include "finder/IndexWatcher.h"

namespace lz::finder {
namespace {

using testing::livePaths;
using testing::TempTree;
namespace fs = std::filesystem;

// Reads and applies reports until `expected` holds (reports may come in several reads).
bool settlesTo(FileIndex& index, IndexWatcher& watcher, const std::set<std::string>& expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<IndexWatcher::Change> changes;
    bool overflow = false;
    watcher.readChanges(changes, overflow);
    applyChanges(index, changes, watcher, {});
    if (livePaths(index) == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& path : livePaths(index)) std::fprintf(stderr, "now %s\n", path.c_str());
  return false;
}

TEST(IndexWatcherTest, CreateRenameAndDeleteShowUp) {
  TempTree tree;
  tree.file("old.txt");
  tree.file("gone.txt");
  tree.file("sub/keep.txt");
  std::atomic<bool> stop{false};
  auto index = IndexBuilder(folderScope(tree.root().string()), stop).build();
  ASSERT_TRUE(index);
  IndexWatcher watcher;
  watcher.watchIndex(*index, "", 1000);
  EXPECT_EQ(watcher.watchCount(), 2u);
  const std::string r = tree.root().string();

  tree.file("sub/new.txt", "abc");
  fs::rename(tree.root() / "old.txt", tree.root() / "renamed.txt");
  fs::remove(tree.root() / "gone.txt");
  tree.file("made/inner/deep.txt");  // a new folder with content, walked and then watched
  EXPECT_TRUE(settlesTo(*index, watcher,
                        {r, r + "/renamed.txt", r + "/sub", r + "/sub/keep.txt", r + "/sub/new.txt", r + "/made",
                         r + "/made/inner", r + "/made/inner/deep.txt"}));

  // The new folders are watched too; moving a folder away takes its content along.
  tree.file("made/inner/later.txt");
  fs::rename(tree.root() / "sub", tree.root() / "made/sub2");
  EXPECT_TRUE(
      settlesTo(*index, watcher,
                {r, r + "/renamed.txt", r + "/made", r + "/made/inner", r + "/made/inner/deep.txt",
                 r + "/made/inner/later.txt", r + "/made/sub2", r + "/made/sub2/keep.txt", r + "/made/sub2/new.txt"}));

  // The name order follows, so queries list new names in place.
  const auto& order = index->order(SortColumn::Name);
  std::vector<std::string> names;
  for (auto id : order)
    if (!index->isDeleted(id)) names.emplace_back(index->name(id));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(),
                             [](const std::string& a, const std::string& b) { return foldCase(a) < foldCase(b); }));
}

TEST(IndexWatcherTest, BudgetLimitsWatches) {
  TempTree tree;
  for (int i = 0; i < 5; ++i) tree.folder("d" + std::to_string(i));
  std::atomic<bool> stop{false};
  auto index = IndexBuilder(folderScope(tree.root().string()), stop).build();
  IndexWatcher watcher;
  watcher.watchIndex(*index, (tree.root() / "d3").string(), 2);
  EXPECT_EQ(watcher.watchCount(), 2u);
  EXPECT_TRUE(watcher.full());
}

}  // namespace
}  // namespace lz::finder
