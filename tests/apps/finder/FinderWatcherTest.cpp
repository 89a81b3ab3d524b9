#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "FinderTestTree.h"
#include "finder/IndexBuilder.h"
#include "finder/IndexWatcher.h"

namespace lz::finder {
namespace {

using testing::livePaths;
using testing::TempTree;
namespace fs = std::filesystem;

// Reads and applies reports until `done` holds for the live paths (reports may come in
// several reads).
bool settles(FileIndex& index, IndexWatcher& watcher, const std::function<bool(const std::set<std::string>&)>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool overflow = false;
  while (std::chrono::steady_clock::now() < deadline) {
    std::vector<IndexWatcher::Change> changes;
    watcher.readChanges(changes, overflow);
    applyChanges(index, changes, watcher, {});
    if (done(livePaths(index))) return !overflow;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const auto& path : livePaths(index)) std::fprintf(stderr, "now %s\n", path.c_str());
  return false;
}

bool settlesTo(FileIndex& index, IndexWatcher& watcher, const std::set<std::string>& expected) {
  return settles(index, watcher, [&](const std::set<std::string>& live) { return live == expected; });
}

// A walk of the tree with the watches going in as it goes, as a rescan makes it.
std::unique_ptr<FileIndex> walkWatched(const fs::path& root, IndexWatcher& watcher, const std::string& preferred = {}) {
  std::atomic<bool> stop{false};
  IndexBuilder builder(folderScope(root.string()), stop);
  builder.watchWhileWalking(watcher, preferred);
  return builder.build();
}

TEST(IndexWatcherTest, CreateRenameAndDeleteShowUp) {
  TempTree tree;
  tree.file("old.txt");
  tree.file("gone.txt");
  tree.file("sub/keep.txt");
  IndexWatcher watcher;
  auto index = walkWatched(tree.root(), watcher);
  ASSERT_TRUE(index);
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

TEST(IndexWatcherTest, BudgetGoesToThePreferredFolderFirst) {
  TempTree tree;
  for (int i = 0; i < 5; ++i) tree.folder("d" + std::to_string(i));
  IndexWatcher watcher;
  watcher.setBudget(2);
  auto index = walkWatched(tree.root(), watcher, (tree.root() / "d3").string());
  ASSERT_TRUE(index);
  EXPECT_EQ(watcher.watchCount(), 2u);
  EXPECT_TRUE(watcher.full());
  // The root (on the way) and d3 got the two watches.
  const std::string made = tree.file("d3/seen.txt").string();
  EXPECT_TRUE(settles(*index, watcher, [&](const std::set<std::string>& live) { return live.count(made) > 0; }));
}

// A rescan takes minutes on a real disk. A file made in a folder the walk has listed already
// (or is about to list) must be in the new index soon after the walk, not at the next rescan.
TEST(IndexWatcherTest, FilesMadeDuringARescanAreFoundAfterIt) {
  TempTree tree;
  constexpr int kFolders = 40;
  for (int i = 0; i < kFolders; ++i) tree.file("d" + std::to_string(i) + "/old.txt");
  std::atomic<bool> stop{false};
  IndexBuilder builder(folderScope(tree.root().string()), stop, 2);
  IndexWatcher watcher;
  builder.watchWhileWalking(watcher, "");
  // A slow disk: each folder takes a while to list.
  builder.setBeforeListing([](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });

  std::atomic<bool> rescanning{true};
  std::set<std::string> made;
  std::thread maker([&] {
    for (int n = 0; rescanning; ++n) {
      // Spread over the folders (listed or not yet), and once a new folder with a file in it.
      const std::string name = n == 2 ? "fresh/inner/made2.txt"
                                      : "d" + std::to_string(n * 7 % kFolders) + "/made" + std::to_string(n) + ".txt";
      made.insert(tree.file(name).string());
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  });
  auto index = builder.build();
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint32_t> mtimes;
  const bool statsRead = index && builder.readStats(*index, sizes, mtimes);
  rescanning = false;
  maker.join();
  ASSERT_TRUE(statsRead);
  index->applyStats(sizes, mtimes);
  ASSERT_GE(made.size(), 4u) << "the walk was too quick to make files during it";

  EXPECT_TRUE(settles(
      *index, watcher,
      [&](const std::set<std::string>& live) {
        return std::includes(live.begin(), live.end(), made.begin(), made.end());
      },
      std::chrono::seconds(5)));
  // Each name once: a file both listed and reported is not added twice.
  std::set<std::string> seen;
  for (std::uint32_t id = 0; id < index->size(); ++id) {
    if (!index->isDeleted(id)) {
      EXPECT_TRUE(seen.insert(index->fullPath(id)).second) << index->fullPath(id);
    }
  }
}

}  // namespace
}  // namespace lz::finder
