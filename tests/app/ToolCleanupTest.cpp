/*
 * Checks runToolCleanup against a fake process table and a temporary folder of tool files.
 */
#include "app/ToolCleanup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/FakeProcesses.h"

namespace lz {
namespace {
namespace fs = std::filesystem;

TEST(ToolCleanup, EndsToolsAndRenamesSiblingToolsBack) {
  const fs::path dir = fs::temp_directory_path() / ("lz-cleanup-" + std::to_string(getpid()));
  fs::create_directories(dir / "Kavrin");
  fs::create_directories(dir / "Zeldor");
  std::ofstream(dir / "Kavrin" / "pelu.exe") << "x";
  std::ofstream(dir / "Zeldor" / "tirn.exe") << "new";
  std::ofstream(dir / "Zeldor" / "tirn.dll") << "old";  // both names exist: nothing moves

  FakeProcesses processes;
  processes.running = {{10, "doziz.exe"}, {11, "pelu.exe"}, {12, "bash"}, {13, "dedud"}};
  ToolLists lists{{"doziz.exe", "dedud.exe"},
                  {(dir / "Kavrin" / "pelu.exe").string(), (dir / "Zeldor" / "tirn.exe").string()}};
  runToolCleanup(lists, processes);

  // Processes named in the first list are ended first; the running "dedud" counts as "dedud.exe".
  // Those started from the second list's paths follow, and "bash", in neither list, is left
  // running.
  EXPECT_EQ(processes.terminated, (std::vector<int>{10, 13, 11}));
  // A listed ".exe" with no ".dll" beside it is renamed to ".dll"; where both names already exist,
  // as for tirn, nothing moves.
  EXPECT_TRUE(fs::exists(dir / "Kavrin" / "pelu.dll"));
  EXPECT_FALSE(fs::exists(dir / "Kavrin" / "pelu.exe"));
  EXPECT_TRUE(fs::exists(dir / "Zeldor" / "tirn.exe"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lz
