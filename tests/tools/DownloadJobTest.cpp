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

  EXPECT_EQ(splitDownloadRequests(""), std::vector<std::string>{});
  EXPECT_EQ(splitDownloadRequests("a=1!a=2"), (std::vector<std::string>{"a=1", "a=2"}));
}

class RecordingObserver : public DownloadJobObserver {
 public:
  std::vector<std::string> headlines;
  std::vector<std::string> ratios;
  void groupStarted(const std::string& headline, const std::string& ratioCaption, const std::string&) override {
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
    return runDownloadJob({"Zeldor", requests}, setup, settings, observer);
  }
  RecordingObserver observer;
};

TEST_F(DownloadJobTest, GroupsAreDownloadedCheckedUnpackedAndRemovedInTurn) {
  const std::string first = publish("Zeldor1.zip", {{"Zeldor.exe", "program"}});
  const std::string second = publish("Zeldor2.zip", {{"lib/codec.bin", std::string(30'000, 'c')}});
  ASSERT_EQ(run({first, second}), DownloadJobResult::Done);

  EXPECT_EQ(test::readFile(runDir / "file/Zeldor/Zeldor.exe"), "program");
  EXPECT_EQ(test::readFile(runDir / "file/Zeldor/lib/codec.bin"), std::string(30'000, 'c'));
  EXPECT_FALSE(fs::exists(runDir / "file/Zeldor1.zip"));
  EXPECT_FALSE(fs::exists(runDir / "file/Zeldor2.zip"));
  EXPECT_EQ(observer.headlines, (std::vector<std::string>{"初次运行需要下载2组数据 第1组完成：", kUnpackingHeadline,
                                                          "初次运行需要下载2组数据 第2组完成：", kUnpackingHeadline}));
  EXPECT_EQ(observer.ratios.back(), "100%");
}

TEST_F(DownloadJobTest, AFailingGroupStopsTheJob) {
  const std::string good = publish("Zeldor1.zip", {{"Zeldor.exe", "program"}});
  struct Case {
    const char* what;
    std::function<std::string()> secondGroup;
    bool archiveStays;
  };
  const Case cases[] = {
      {"a page without an https address", [&] { return s_server->http("/files/nothing-here"); }, false},
      {"a digest that does not match",
       [&] {
         const std::string page = publish("Zeldor2.zip", {{"x", "y"}});
         settings.write(kDigestSection, "Zeldor2", std::string(64, '0'));
         return page;
       },
       false},
      {"no digest published",
       [&] {
         return publish("Zeldor2.zip", {{"x", "y"}}, false);
       },
       false},
      {"an archive that climbs out of its folder",
       [&] {
         return publish("Zeldor2.zip", {{"../evil", "y"}});
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.write(kDigestSection, "Zeldor2", "");
    observer = {};
    EXPECT_EQ(run({good, c.secondGroup(), good}), DownloadJobResult::Failed);
    EXPECT_EQ(observer.headlines.back(), kDownloadFailedHeadline);
    EXPECT_EQ(fs::exists(runDir / "file/Zeldor2.zip"), c.archiveStays);
    EXPECT_FALSE(fs::exists(runDir / "file/evil"));
    EXPECT_EQ(std::count(observer.headlines.begin(), observer.headlines.end(), "初次运行需要下载3组数据 第3组完成："),
              0)
        << "the third group is not started";
    fs::remove(runDir / "file/Zeldor2.zip");
  }
}

}  // namespace
}  // namespace lz
