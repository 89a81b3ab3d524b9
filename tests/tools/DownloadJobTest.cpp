/*
 * Tests the download job against the fixture's loopback HTTPS server. The first test checks the
 * caption texts and request splitting. The second checks a two-group run that must unpack both
 * archives and remove them. The third is a table of failures placed in the second of three groups.
 * Each case checks the result, the last headline, the last progress value, whether the archive
 * stays on disk and that the third group never starts. RecordingObserver keeps headlines and
 * ratios in the order they arrive.
 */
#include "DownloadFixture.h"
#include "tools/DownloadJob.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

TEST(DownloadTexts, CaptionsAndProgress) {
  EXPECT_EQ(groupHeadline(2), "初次运行需要下载2组数据");
  EXPECT_EQ(groupRatioCaption(1), "第1组完成：");
  EXPECT_EQ(groupTimeCaption(1), "第1组下载");
  EXPECT_EQ(groupRatioCaption(2), "第2组完成：");
  EXPECT_EQ(groupTimeCaption(2), "第2组下载：");

  // An empty string gives no requests; '!' separates them.
  EXPECT_EQ(splitDownloadRequests(""), std::vector<std::string>{});
  EXPECT_EQ(splitDownloadRequests("a=1!a=2"), (std::vector<std::string>{"a=1", "a=2"}));
}

// Bytes that do not compress, so an archive of them is as large as they are.
std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  // A fixed seed makes the bytes the same on every run. Only the top byte of each linear
  // congruential step is used, because its low bits repeat quickly.
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

class RecordingObserver : public DownloadJobObserver {
 public:
  std::vector<std::string> headlines;
  std::vector<std::string> ratios;
  void groupStarted(const std::string& headline, const std::string& ratioCaption, const std::string&) override {
    // Joins the headline and the ratio caption with a space, as the expected lists below spell
    // them.
    headlines.push_back(headline + " " + ratioCaption);
  }
  void progress(const std::string& ratio, const std::string&) override { ratios.push_back(ratio); }
  void headline(const std::string& text) override { headlines.push_back(text); }
};

class DownloadJobTest : public test::DownloadFixture {
 protected:
  DownloadJobResult run(const std::vector<std::string>& requests) {
    DownloadJobSetup setup;
    setup.runDir = runDir.path();
    setup.caFile = s_server->caFile();
    // Every run downloads for the tool "Zeldor" into the fixture's run folder and trusts the test
    // server's CA.
    return runDownloadJob({"Zeldor", requests}, setup, settings, observer);
  }
  RecordingObserver observer;
};

TEST_F(DownloadJobTest, GroupsAreDownloadedCheckedUnpackedAndRemovedInTurn) {
  const std::string first = publish("Zeldor1.zip", {{"Zeldor.exe", "program"}});
  const std::string second = publish("Zeldor2.zip", {{"lib/codec.bin", std::string(30'000, 'c')}});
  // publish records each archive's digest, so both groups pass the check.
  ASSERT_EQ(run({first, second}), DownloadJobResult::Done);

  EXPECT_EQ(test::readFile(runDir / "file/Zeldor/Zeldor.exe"), "program");
  EXPECT_EQ(test::readFile(runDir / "file/Zeldor/lib/codec.bin"), std::string(30'000, 'c'));
  EXPECT_FALSE(fs::exists(runDir / "file/Zeldor1.zip"));
  EXPECT_FALSE(fs::exists(runDir / "file/Zeldor2.zip"));
  // Each group adds its start line and then the unpacking headline.
  EXPECT_EQ(observer.headlines, (std::vector<std::string>{"初次运行需要下载2组数据 第1组完成：", kUnpackingHeadline,
                                                          "初次运行需要下载2组数据 第2组完成：", kUnpackingHeadline}));
  EXPECT_EQ(observer.ratios.back(), "100%");
}

// The job stops at the failing group and says why; the progress shows what that group
// really received, not the 100 % of the group before.
TEST_F(DownloadJobTest, AFailingGroupStopsTheJobAndSaysWhy) {
  const std::string good = publish("Zeldor1.zip", {{"Zeldor.exe", "program"}});
  struct Case {
    const char* what;
    std::function<std::string()> secondGroup;
    std::string headline;
    std::string lastRatio;
    bool archiveStays;
  };
  const Case cases[] = {
      {"a page without an https address",
       [&] {
         settings.write(kDigestSection, "Zeldor2", std::string(64, '0'));
         return s_server->http("/files/nothing-here");
       },
       kDownloadFailedHeadline, "0KB", false},
      {"a download cut off part-way",
       [&] {
         // 40,000 bytes that do not compress make the archive larger than the 20,000-byte cut, so
         // the download stops part-way.
         publish("Zeldor2.zip", {{"x", noise(40'000)}}, true, "?drop=20000");
         return s_server->http("/files/Zeldor2.html");
       },
       kDownloadFailedHeadline, "", false},  // nothing cut short is left under the archive's name
      {"a digest that does not match",
       [&] {
         const std::string page = publish("Zeldor2.zip", {{"x", "y"}});
         settings.write(kDigestSection, "Zeldor2", std::string(64, '0'));
         return page;
       },
       kDigestMismatchHeadline, "100%", false},
      {"no digest published: not even downloaded",
       [&] {
         return publish("Zeldor2.zip", {{"x", "y"}}, false);
       },
       noDigestHeadline(2), "0KB", false},
      {"an archive that climbs out of its folder",
       [&] {
         return publish("Zeldor2.zip", {{"../evil", "y"}});
       },
       kUnpackFailedHeadline, "100%", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same Zeldor2 digest entry, whatever the previous case wrote.
    settings.write(kDigestSection, "Zeldor2", "");
    observer = {};
    // The good group is placed after the failing one, so there is a third group that must not
    // start.
    EXPECT_EQ(run({good, c.secondGroup(), good}), DownloadJobResult::Failed);
    EXPECT_EQ(observer.headlines.back(), c.headline);
    ASSERT_FALSE(observer.ratios.empty());
    if (!c.lastRatio.empty()) {
      EXPECT_EQ(observer.ratios.back(), c.lastRatio);
    } else {
      // Cut off: a real share of the archive, below 100 %.
      EXPECT_NE(observer.ratios.back(), "100%");
      EXPECT_TRUE(observer.ratios.back().ends_with("%")) << observer.ratios.back();
    }
    EXPECT_EQ(fs::exists(runDir / "file/Zeldor2.zip"), c.archiveStays);
    // Checked for every case, not only the climbing archive.
    EXPECT_FALSE(fs::exists(runDir / "file/evil"));
    EXPECT_EQ(std::count(observer.headlines.begin(), observer.headlines.end(), "初次运行需要下载3组数据 第3组完成："),
              0)
        << "the third group is not started";
    // Removes a leftover archive so the next case's existence check starts clean.
    fs::remove(runDir / "file/Zeldor2.zip");
  }
}

}  // namespace
}  // namespace lz
