/*
 * Tests runToolCleanup and watchToolProcesses on a run folder under the system temp folder, named
 * with the test's pid and removed by the destructor. ToolLists carries tool process names to end
 * and the paths of sibling tools' .exe files. executableOf maps a fake pid to an executable path,
 * so a process is judged by where its executable lies, not just by its name. The watch is called
 * repeatedly, each pass looking at which watched tools still run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/fake/FakeProcesses.h"
#include "tools/ToolCleanup.h"

namespace lz {
namespace {
namespace fs = std::filesystem;

class ToolCleanupTest : public ::testing::Test {
 protected:
  ToolCleanupTest() : run(fs::temp_directory_path() / ("lz-cleanup-" + std::to_string(getpid()))) {
    fs::create_directories(run / "file/Kavrin");
    fs::create_directories(run / "file/Zeldor");
  }
  ~ToolCleanupTest() override { fs::remove_all(run); }
  ExecutableOf executableOf() {
    // Unknown pids give an empty path; count is checked first, so lookups never add entries to the
    // map.
    return [this](int pid) { return executables.count(pid) ? executables[pid] : fs::path(); };
  }

  fs::path run;
  FakeProcesses processes;
  std::map<int, fs::path> executables;
};

TEST_F(ToolCleanupTest, EndsOnlyThisFoldersToolsAndRenamesSiblingToolsBack) {
  std::ofstream(run / "file/Kavrin/pelu.exe") << "x";
  std::ofstream(run / "file/Zeldor/tirn.exe") << "new";
  std::ofstream(run / "file/Zeldor/tirn.dll") << "old";  // both names exist: nothing moves

  processes.running = {{10, "doziz.exe"}, {11, "pelu.exe"},  {12, "bash"},
                       {13, "dedud"},     {14, "doziz.exe"}, {15, "dedud.exe"}};
  executables = {{10, run / "file/doziz/doziz.exe"},
                 {11, run / "file/Kavrin/pelu.exe"},
                 {12, "/bin/bash"},
                 {13, run / "file/dedud/dedud"},
                 {14, "/home/other/run/file/doziz/doziz.exe"},  // another copy's tool
                 {15, run.string() + "x/file/dedud/dedud.exe"}};
  ToolLists lists{{"doziz.exe", "dedud.exe"},
                  {(run / "file/Kavrin/pelu.exe").string(), (run / "file/Zeldor/tirn.exe").string()}};
  runToolCleanup(lists, processes, run, executableOf());

  // 10 and 13 are named tools under this run folder (13 matched without .exe), and 11 is a sibling
  // tool. 14 and 15 lie elsewhere, and 12 is not listed. The named tools are ended before the
  // sibling tool.
  EXPECT_EQ(processes.terminated, (std::vector<int>{10, 13, 11}));
  EXPECT_TRUE(fs::exists(run / "file/Kavrin/pelu.dll"));
  EXPECT_FALSE(fs::exists(run / "file/Kavrin/pelu.exe"));
  // tirn.exe stays, because tirn.dll already exists.
  EXPECT_TRUE(fs::exists(run / "file/Zeldor/tirn.exe"));
}

TEST_F(ToolCleanupTest, TheProcessWatchRenamesOneEndedToolPerPassAndStopsWhenNothingIsLeft) {
  const fs::path pelu = run / "file/Kavrin/pelu.exe";
  const fs::path tirn = run / "file/Zeldor/tirn.exe";
  std::ofstream(pelu) << "x";
  std::ofstream(tirn) << "y";
  processes.running = {{30, "pelu.exe"}, {31, "tirn.exe"}};
  executables = {{30, pelu}, {31, tirn}};
  ToolLists lists{{}, {pelu.string(), tirn.string()}};

  // true means something is still being watched.
  EXPECT_TRUE(watchToolProcesses(lists, processes, executableOf()));
  EXPECT_EQ(lists.watchedToolPaths.size(), 2u) << "both still run";

  processes.running = {{31, "tirn.exe"}};
  // pelu has ended, so its .exe is renamed back and it drops off the list, while tirn still runs.
  EXPECT_TRUE(watchToolProcesses(lists, processes, executableOf()));
  EXPECT_TRUE(fs::exists(run / "file/Kavrin/pelu.dll"));
  EXPECT_EQ(lists.watchedToolPaths, std::vector<std::string>{tirn.string()});

  processes.running.clear();
  // With nothing left running, the watch returns false and tirn is renamed back too.
  EXPECT_FALSE(watchToolProcesses(lists, processes, executableOf()));
  EXPECT_TRUE(fs::exists(run / "file/Zeldor/tirn.dll"));
}

}  // namespace
}  // namespace lz
