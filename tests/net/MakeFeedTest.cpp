// scripts/make-feed.py writes exactly what the version check reads.
#include <gtest/gtest.h>

#include "LocalServer.h"
#include "MemorySettingsStore.h"
#include "net/FileDigest.h"
#include "net/TextOperations.h"
#include "net/VersionFeed.h"
#include "support/ProcessRunner.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

// LZ_SOURCE_DIR is supplied by the build, so the script is found regardless of the working
// directory.
const std::string kScript = std::string(LZ_SOURCE_DIR) + "/scripts/make-feed.py";

// Runs python3 with the script and the given arguments; only the exit code is returned, and the
// captured output is discarded.
int makeFeed(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"python3", kScript};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int code = -1;
  lz::testing::runCapture(argv, &code);
  return code;
}

// The file address the updater and the download window take from a download page.
std::string fileAddressOf(const fs::path& page) {
  std::string address = "https" + cutBetween(test::readFile(page), "https", "#引号");
  std::erase(address, '\\');
  return address;
}

TEST(MakeFeed, WritesTheFeedTheProgramReadsWithEveryDigest) {
  test::TempDir dir;
  test::writeFile(dir / "lanzhou-toolbox", "new program");
  test::writeFile(dir / "k.zip", "music tool");
  test::writeFile(dir / "z1.zip", "converter, part 1");
  test::writeFile(dir / "z2.zip", "converter, part 2");
  const fs::path out = dir / "public";
  // --zeldor takes two files, which become Zeldor1 and Zeldor2.
  ASSERT_EQ(
      makeFeed({"--version", "1.0.2.0", "--notes", "修复了托盘图标（见 https://x）", "--base-url",
                "https://downloads.example.org/lanzhou/", "--program", (dir / "lanzhou-toolbox").string(), "--kavrin",
                (dir / "k.zip").string(), "--kavrin-version", "2.3.0", "--zeldor", (dir / "z1.zip").string(),
                (dir / "z2.zip").string(), "--zeldor-version", "4.5.6", "--out", out.string()}),
      0);

  const auto values = parseFeedPage(test::readFile(out / "feed.html"));
  ASSERT_TRUE(values);
  const std::string base = "https://downloads.example.org/lanzhou/";
  EXPECT_EQ(values->latestVersion, "1.0.2.0");
  EXPECT_EQ(values->notes, "修复了托盘图标（见 https://x）");
  EXPECT_EQ(values->programPage, base + "get=program.html");
  EXPECT_EQ(values->kavrinRequest, base + "get=Kavrin1.html");
  EXPECT_EQ(values->kavrinVersion, "2.3.0");
  // Several request pages are joined with '!' in one value.
  EXPECT_EQ(values->zeldorRequests, base + "get=Zeldor1.html!" + base + "get=Zeldor2.html");
  EXPECT_EQ(values->zeldorVersion, "4.5.6");

  // Each request names a page in the folder, which names the file beside it, whose digest
  // the feed publishes.
  const std::vector<std::pair<std::string, std::string>> files = {{"program", "program-1.0.2.0"},
                                                                  {"Kavrin1", "Kavrin1-2.3.0.zip"},
                                                                  {"Zeldor1", "Zeldor1-4.5.6.zip"},
                                                                  {"Zeldor2", "Zeldor2-4.5.6.zip"}};
  // For each file: its page names the versioned file under the base URL, the feed publishes a
  // digest for it, and, once the feed values are stored in a fresh settings store, the written
  // file matches that digest.
  for (const auto& [name, served] : files) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fileAddressOf(out / ("get=" + name + ".html")), base + served);
    EXPECT_TRUE(hasPublishedDigest(*values, name));
    test::MemorySettingsStore settings;
    storeFeedValues(*values, settings);
    EXPECT_TRUE(matchesPublishedDigest(out / served, name, settings));
  }
  EXPECT_EQ(test::readFile(out / "program-1.0.2.0"), "new program");
}

TEST(MakeFeed, TheProgramAloneAndRefusedInput) {
  test::TempDir dir;
  test::writeFile(dir / "p", "p");
  const std::vector<std::string> common = {"--program", (dir / "p").string(), "--out", (dir / "out").string()};
  // Every call appends the same --program and --out, so later runs write into the same out folder.
  auto with = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), common.begin(), common.end());
    return makeFeed(arguments);
  };
  ASSERT_EQ(with({"--version", "1.0.2.0", "--base-url", "https://a.example/x"}), 0);
  const auto values = parseFeedPage(test::readFile(dir / "out/feed.html"));
  ASSERT_TRUE(values);
  EXPECT_TRUE(hasPublishedDigest(*values, "program"));
  // With only the program given, no Kavrin digest or version is published.
  EXPECT_FALSE(hasPublishedDigest(*values, "Kavrin1"));
  EXPECT_EQ(values->kavrinVersion, "");

  // Each refused input is expected to end with a nonzero exit code.
  EXPECT_NE(with({"--version", "1.0.2.0", "--base-url", "http://a.example/x"}), 0);  // not https
  // An '=' in the base URL is refused.
  EXPECT_NE(with({"--version", "1.0.2.0", "--base-url", "https://a.example/x=y"}), 0);
  // A version not written as dotted numbers is refused.
  EXPECT_NE(with({"--version", "v2", "--base-url", "https://a.example/x"}), 0);
  // A double quote in the notes is refused.
  EXPECT_NE(with({"--version", "1.0.2.0", "--base-url", "https://a.example/x", "--notes", "a\"b"}), 0);
  // A Kavrin file without --kavrin-version is refused.
  EXPECT_NE(with({"--version", "1.0.2.0", "--base-url", "https://a.example/x", "--kavrin", (dir / "p").string()}), 0);
}

}  // namespace
}  // namespace lz
