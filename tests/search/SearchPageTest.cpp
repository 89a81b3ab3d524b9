/*
 * Tests SearchPage without widgets. Deliveries gathers each run's batches and end signals under a
 * mutex, and after waiting for an end, a test calls page.finished itself as the view would. The
 * mount reader returns no entries, so only the scopes passed in are walked. The scope list starts
 * with kAllDisksScope: index 0 walks every scope after it, and index 1 walks a single folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "TempTree.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "search/SearchPage.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Collects what the workers deliver, as the view's event loop would receive it.
struct Deliveries {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::uint64_t, std::vector<std::string>> results;
  std::vector<std::uint64_t> finishedRuns;

  // The first callback appends a batch to its run's list; the second records the run's end and
  // wakes waitFinished.
  FileSearch::Callbacks callbacks() {
    return {[this](std::uint64_t run, std::vector<std::string> paths) {
              std::lock_guard lock(mutex);
              auto& list = results[run];
              list.insert(list.end(), paths.begin(), paths.end());
            },
            [this](std::uint64_t run) {
              std::lock_guard lock(mutex);
              finishedRuns.push_back(run);
              changed.notify_all();
            }};
  }
  std::vector<std::string> resultsOf(std::uint64_t run) {
    std::lock_guard lock(mutex);
    return results[run];
  }
  // Waits at most 30 seconds for the run's end; false means it never came.
  bool waitFinished(std::uint64_t run) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] {
      return std::find(finishedRuns.begin(), finishedRuns.end(), run) != finishedRuns.end();
    });
  }
};

class SearchPageTest : public ::testing::Test {
 protected:
  SearchPageTest() {
    page.setMountReader([] { return std::vector<MountEntry>{}; });
  }
  FakeUi ui;
  FakeShell shell;
  Deliveries deliveries;
  SearchPage page{ui, shell, deliveries.callbacks()};
};

TEST_F(SearchPageTest, RefusesAnEmptyTextOrTheHint) {
  // The empty text and the placeholder are each refused with the same prompt, one message per
  // attempt.
  for (const std::string text : {"", kSearchNamePlaceholder}) EXPECT_FALSE(page.start(text, 0, {kAllDisksScope, "/"}));
  EXPECT_THAT(ui.messages(), ElementsAre("请输入要查找的部分文件名！", "请输入要查找的部分文件名！"));
}

TEST_F(SearchPageTest, OneScopeSearchReportsItsEndEvenAfterAStop) {
  test::TempTree tree;
  tree.file("x/report.txt");
  ASSERT_TRUE(page.start("report", 1, {kAllDisksScope, tree.root()}));
  page.stop();
  ASSERT_TRUE(deliveries.waitFinished(1));
  // The stop message is shown first, and the run's end is still reported after it.
  page.finished(1);
  EXPECT_THAT(ui.messages(), ElementsAre("搜索已停止！", "搜索完毕！"));
}

TEST_F(SearchPageTest, AllDisksSearchWalksEveryScopeAndEndsSilently) {
  test::TempTree first, second;
  first.file("a/report.txt");
  second.file("report.doc");
  // Matches from both roots come back in run 1, and an all-disks run ends without a message.
  ASSERT_TRUE(page.start("report", 0, {kAllDisksScope, first.root(), second.root()}));
  ASSERT_TRUE(deliveries.waitFinished(1));
  page.finished(1);
  EXPECT_THAT(deliveries.resultsOf(1), UnorderedElementsAre(first.path("a/report.txt"), second.path("report.doc")));
  EXPECT_THAT(ui.messages(), IsEmpty());
}

TEST_F(SearchPageTest, ANewSearchRetiresTheOldRun) {
  test::TempTree tree;
  for (int i = 0; i < 200; ++i) tree.file("d" + std::to_string(i) + "/old.txt");
  tree.file("new.txt");
  ASSERT_TRUE(page.start("old", 1, {kAllDisksScope, tree.root()}));
  ASSERT_TRUE(page.start("new", 1, {kAllDisksScope, tree.root()}));
  // The second start makes run 2 current, so run 1's deliveries are no longer accepted.
  EXPECT_FALSE(page.accepts(1));
  EXPECT_TRUE(page.accepts(2));
  ASSERT_TRUE(deliveries.waitFinished(2));
  page.finished(1);  // the retired run's end says nothing
  page.finished(2);
  EXPECT_THAT(deliveries.resultsOf(2), ElementsAre(tree.path("new.txt")));
  EXPECT_THAT(ui.messages(), ElementsAre("搜索完毕！"));
}

TEST_F(SearchPageTest, ResultCommandsOpenTheFileOrItsFolder) {
  page.runFile("/data/a/b.txt");
  page.openContainingFolder("/data/a/b.txt");
  // The folder is the path cut just after its last slash.
  EXPECT_THAT(shell.opened, ElementsAre("/data/a/b.txt", "/data/a/"));
}

}  // namespace
}  // namespace lz
