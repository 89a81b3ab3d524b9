/*
 * Tests safeUnzip, which unpacks a zip archive into a target folder and returns 1 on success or 0
 * when it refuses or fails. Archives are either built per test with ZipBuilder or read from the
 * tools test data folder. Outcomes are judged by listing whole directory trees with tree(), so a
 * file that was left behind, escaped the target or was unpacked part-way shows up as a difference.
 * The cases cover entry name encodings, Unix modes and links, merging into existing folders, links
 * met along the way, path escapes and damaged or missing input. Several tests also check that no
 * staging folder is left beside the target.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "../net/LocalServer.h"
#include "ZipBuilder.h"
#include "platform/TextCodec.h"
#include "tools/SafeUnzip.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

// Everything below `root`, as relative paths, so a test sees any file that was left or escaped.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.push_back(entry.path().lexically_relative(root).string());  // links named, not followed
  // Sorted because directory iteration order is unspecified; the tests compare against fixed,
  // sorted lists.
  std::sort(names.begin(), names.end());
  return names;
}

class SafeUnzipTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Does not exist yet; a successful unpack has to create it together with its file parent.
  fs::path target = dir / "file" / "Zeldor";
};

TEST_F(SafeUnzipTest, UnpacksNamesFoldersAndModes) {
  const auto archive = dir / "Zeldor1.zip";
  {
    test::ZipBuilder zip(archive);
    // One rule per entry: stored and deflated data, an executable mode, a GB18030 name without the
    // UTF-8 flag, a UTF-8 name with the flag, backslash separators, an explicit folder entry, and
    // a link entry whose target is an absolute path.
    zip.add("readme.txt", "stored text", {.deflate = false})
        .add("bin/tool", std::string(5000, 'x'), {.unixMode = S_IFREG | 0755})
        .add(utf8ToGb18030("数据/说明.txt"), "gb name")
        .add("图片/标志.txt", "utf-8 name", {.utf8Flag = true})
        .add("win\\sub\\file.txt", "backslash folders")
        .add("empty/", "")
        .add("link", "/etc/passwd", {.unixMode = S_IFLNK | 0777});
  }
  ASSERT_EQ(safeUnzip(archive, target), 1);

  // The link entry is missing from this list, so no link is created. Backslashes become folders,
  // and both name encodings come out as the same UTF-8 names.
  EXPECT_EQ(tree(target),
            (std::vector<std::string>{"bin", "bin/tool", "empty", "readme.txt", "win", "win/sub", "win/sub/file.txt",
                                      "图片", "图片/标志.txt", "数据", "数据/说明.txt"}));
  EXPECT_EQ(test::readFile(target / "readme.txt"), "stored text");
  EXPECT_EQ(test::readFile(target / "bin/tool"), std::string(5000, 'x'));
  EXPECT_EQ(test::readFile(target / "数据/说明.txt"), "gb name");
  // Only the entry whose Unix mode has an execute bit gets owner execute; the stored entry with no
  // mode gets none.
  EXPECT_TRUE((fs::status(target / "bin/tool").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_TRUE((fs::status(target / "readme.txt").permissions() & fs::perms::owner_exec) == fs::perms::none);
  // The parent's tree holds the target's entries plus the target itself, so any other leftover
  // beside it makes the counts differ.
  EXPECT_EQ(tree(target.parent_path()).size(), tree(target).size() + 1) << "no staging folder left beside the target";
}

TEST_F(SafeUnzipTest, MergesIntoAnExistingFolder) {
  test::writeFile(target / "Zeldor.exe", "from group 1");
  test::writeFile(target / "data/a.txt", "old");
  const auto archive = dir / "Zeldor2.zip";
  // The builder is a temporary, destroyed at the end of this statement and so before safeUnzip
  // reads the archive.
  test::ZipBuilder(archive).add("data/a.txt", "new").add("data/b.txt", "added");
  ASSERT_EQ(safeUnzip(archive, target), 1);
  EXPECT_EQ(test::readFile(target / "Zeldor.exe"), "from group 1");
  // A file the archive names is overwritten; files it does not name, such as Zeldor.exe, stay as
  // they were.
  EXPECT_EQ(test::readFile(target / "data/a.txt"), "new");
  EXPECT_EQ(test::readFile(target / "data/b.txt"), "added");
}

// What is already in the target decides: merged into, replaced file by file, or refused with
// everything left as it was. Links are followed only into the run folder.
TEST_F(SafeUnzipTest, MergesThroughLinksOnlyInsideTheRunFolderAndNeverDeletes) {
  // One layout of the target met before unpacking, with the return value and resulting tree it
  // must give.
  struct Case {
    const char* what;
    std::function<void(const fs::path& run, const fs::path& outside)> prepare;
    int result;
    std::vector<std::string> expectedTree;  // of run/file/Zeldor after the unpack
  };
  const fs::path zeldor = "file/Zeldor";
  // Leaves a marker file in a folder, so a test can see whether that folder was left as it was.
  auto keep = [](const fs::path& folder) { test::writeFile(folder / "keep.txt", "kept"); };
  const Case cases[] = {
      {"target links to a folder inside the run folder: merged into it",
       [&](const fs::path& run, const fs::path&) {
         keep(run / "store/Zeldor");
         fs::create_directory_symlink(run / "store/Zeldor", run / zeldor);
       },
       1,
       {"data", "data/a.txt", "keep.txt", "tool"}},
      {"relative link inside the run folder",
       [&](const fs::path& run, const fs::path&) {
         keep(run / "file/real");
         // A relative link target resolves against the link's own folder, run/file, so this
         // reaches run/file/real.
         fs::create_directory_symlink("real", run / zeldor);
       },
       1,
       {"data", "data/a.txt", "keep.txt", "tool"}},
      {"target links outside the run folder: refused",
       [&](const fs::path& run, const fs::path& outside) {
         keep(outside);
         fs::create_directory_symlink(outside, run / zeldor);
       },
       0,
       {"keep.txt"}},
      {"a folder inside links outside: refused",
       [&](const fs::path& run, const fs::path& outside) {
         keep(outside);
         fs::create_directories(run / zeldor);
         fs::create_directory_symlink(outside, run / zeldor / "data");
       },
       0,
       {"data"}},
      {"a dangling link where the archive has a folder: refused",
       [&](const fs::path& run, const fs::path&) {
         fs::create_directories(run / zeldor);
         fs::create_directory_symlink(run / "gone", run / zeldor / "data");
       },
       0,
       {"data"}},
      {"a file where the archive has a folder: refused, the file stays",
       [&](const fs::path& run, const fs::path&) { test::writeFile(run / zeldor / "data", "a file"); },
       0,
       {"data"}},
      {"a folder where the archive has a file: refused, the folder stays",
       [&](const fs::path& run, const fs::path&) { keep(run / zeldor / "tool"); },
       0,
       {"tool", "tool/keep.txt"}},
      {"a link to a file is replaced itself, its target untouched",
       [&](const fs::path& run, const fs::path& outside) {
         test::writeFile(outside / "secret", "secret");
         fs::create_directories(run / zeldor);
         fs::create_symlink(outside / "secret", run / zeldor / "tool");
       },
       1,
       {"data", "data/a.txt", "tool"}},
      {"the target is a file: refused",
       [&](const fs::path& run, const fs::path&) { test::writeFile(run / zeldor, "a file"); },
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir sandbox;
    const fs::path run = sandbox / "run", outside = sandbox / "outside";
    // Each case gets a fresh sandbox, so no case sees what an earlier one left.
    fs::create_directories(run / "file");
    fs::create_directories(outside);
    c.prepare(run, outside);
    // Taken before the unpack, so any write that goes through a link into outside shows up as a
    // difference.
    const auto outsideBefore = tree(outside);
    const auto archive = sandbox / "Zeldor1.zip";
    // Every archive has one top-level file and one file inside a folder, so each case meets both a
    // file name and a folder name.
    test::ZipBuilder(archive).add("tool", "new tool").add("data/a.txt", "a");

    EXPECT_EQ(safeUnzip(archive, run / zeldor, run), c.result);
    // Only checked while the target resolves to a folder; in the file-target case there is no tree
    // to list.
    if (fs::is_directory(run / zeldor)) {
      EXPECT_EQ(tree(run / zeldor), c.expectedTree);
    }
    EXPECT_EQ(tree(outside), outsideBefore);
    if (fs::exists(outside / "secret")) {
      EXPECT_EQ(test::readFile(outside / "secret"), "secret");
    }
    if (fs::exists(outside / "keep.txt")) {
      EXPECT_EQ(test::readFile(outside / "keep.txt"), "kept");
    }
    // Only a successful case has the new tool written. Refused cases keep whatever was there.
    if (c.result == 1) {
      EXPECT_EQ(test::readFile(run / zeldor / "tool"), "new tool");
    }
    // No staging folder is left anywhere.
    for (const auto& name : tree(sandbox.path())) EXPECT_EQ(name.find(".unpack-"), std::string::npos) << name;
  }
  // Without a run folder no link is followed.
  test::TempDir sandbox;
  keep(sandbox / "real");
  // The link points to a folder inside the sandbox, yet with no run folder given it is refused and
  // the folder keeps only its marker.
  fs::create_directory_symlink(sandbox / "real", sandbox / "Zeldor");
  test::ZipBuilder(sandbox / "a.zip").add("tool", "new tool");
  EXPECT_EQ(safeUnzip(sandbox / "a.zip", sandbox / "Zeldor"), 0);
  EXPECT_EQ(tree(sandbox / "real"), std::vector<std::string>{"keep.txt"});
}

TEST_F(SafeUnzipTest, RefusesArchivesReachingOutsideTheTarget) {
  // Seen from the target a/b/file/Kavrin, this climbs to a/outside.txt: outside the target but
  // still inside the temporary folder, where the tree comparison would catch it.
  const std::string sandbox = "../../../outside.txt";
  struct Case {
    std::string archive;  // a file of tests/data/tools, or built from `entry`
    std::string entry;
  };
  // Besides plain climbs, the cases include a climb that first enters ok/, backslash climbs, an
  // absolute path, a drive-letter path, a drive-relative path and a double-backslash server name.
  const Case cases[] = {
      {"zip-slip.zip", ""},   {"zip-slip-win.zip", ""}, {"", sandbox},
      {"", "ok/../../x.txt"}, {"", "..\\..\\x.txt"},    {"", "/tmp/abs.txt"},
      {"", "C:/x.txt"},       {"", "c:x.txt"},          {"", "\\\\server\\share\\x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive + c.entry);
    test::TempDir sandboxDir;
    const fs::path inner = sandboxDir / "a/b/file/Kavrin";
    test::writeFile(inner / "keep.txt", "untouched");
    // For built cases c.archive is empty, so this names the data folder itself and is replaced
    // just below.
    fs::path archive = fs::path(LZ_TEST_DATA_DIR) / "tools" / c.archive;
    if (c.archive.empty()) {
      archive = sandboxDir / "bad.zip";
      // A harmless entry goes first, so an unchanged tree also shows that the earlier good entry
      // was not left behind.
      test::ZipBuilder(archive).add("good.txt", "fine").add(c.entry, "escaped");
    }
    const auto before = tree(sandboxDir.path());
    EXPECT_EQ(safeUnzip(archive, inner), 0);
    EXPECT_EQ(tree(sandboxDir.path()), before);
  }
}

TEST_F(SafeUnzipTest, RefusesAnEntryWithABadChecksumAndUnreadableArchives) {
  const auto archive = dir / "damaged.zip";
  test::ZipBuilder(archive).add("a.txt", "first entry").add("b.txt", "PAYLOAD-TO-DAMAGE", {.deflate = false});
  std::string bytes = test::readFile(archive);
  // The second entry is stored uncompressed, so its bytes appear as they are in the file; changing
  // one of them leaves the archive readable but the entry's checksum wrong.
  bytes[bytes.find("PAYLOAD")] = 'X';
  test::writeFile(archive, bytes);
  test::writeFile(dir / "garbage.zip", "this is not a zip archive");

  EXPECT_EQ(safeUnzip(archive, target), 0);
  EXPECT_EQ(safeUnzip(dir / "garbage.zip", target), 0);
  // A missing archive also gives 0.
  EXPECT_EQ(safeUnzip(dir / "missing.zip", target), 0);
  // The first entry was intact, yet nothing of it remains: a bad later entry fails the whole
  // archive.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_empty(target.parent_path())) << "no staging folder left beside the target";
}

}  // namespace
}  // namespace lz
