#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/ResultRows.h"

namespace lz {
namespace {

TEST(ResultRows, GivesBackEveryPathByteForByte) {
  const std::vector<std::string> paths = {
      "/data/a/one.txt",
      "/data/a/two.txt",
      "/data/\xff\xfe/bad\x80name.txt",  // no UTF-8
      "/data/b/",                        // a folder part alone
      "no-folder.txt",
      "/root.txt",
      std::string("/data/a/nul\0inside", 18),
      "/data/a/" + std::string(3 << 20, 'x'),  // longer than a block
      "/data/a/after-the-long-one.txt",
  };
  ResultRows rows;
  for (const auto& path : paths) rows.append(path);
  ASSERT_EQ(rows.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(rows.path(i), paths[i]) << i;
  EXPECT_EQ(rows.path(paths.size()), "");

  rows.clear();
  EXPECT_EQ(rows.size(), 0u);
  rows.append("/again.txt");
  EXPECT_EQ(rows.path(0), "/again.txt");
}

// Several walkers deliver at once, so folders interleave; each folder is still kept once
// while it is current, and every path comes back right.
TEST(ResultRows, HoldsAMillionStyleListCompactly) {
  ResultRows rows;
  const std::string longFolder = "/home/someone/projects/a-rather-long-folder-name/with/several/levels/below/it/";
  constexpr int kFolders = 2000, kPerFolder = 100, kWalkers = 12;
  for (int f = 0; f < kFolders; f += kWalkers)
    for (int n = 0; n < kPerFolder; ++n)
      for (int w = 0; w < kWalkers && f + w < kFolders; ++w)
        rows.append(longFolder + std::to_string(f + w) + "/file-" + std::to_string(n) + ".txt");
  ASSERT_EQ(rows.size(), std::size_t{kFolders} * kPerFolder);
  EXPECT_EQ(rows.path(kWalkers + 1), longFolder + "1/file-1.txt");
  const std::size_t asStrings = rows.size() * (longFolder.size() + 16 + sizeof(std::string));
  EXPECT_LT(rows.bytesHeld(), asStrings / 2) << "paths are not held once";
}

}  // namespace
}  // namespace lz
