/*
 * Exercises the file downloader against a local server that serves a temporary folder, covering
 * the progress text helpers, chunked saving with a report after each chunk, result codes, the
 * requested encoding and TLS trust. The whole suite shares one 35,000-byte payload and one server,
 * and each test gets its own temporary folder as the target. Every progress callback is collected
 * as a Report for checking. Each case picks the server's behaviour through the URL, such as a cut
 * transfer, a missing length, packing or a redirect.
 */
#include <gtest/gtest.h>

#include "LocalServer.h"
#include "net/Downloader.h"
#include "platform/fake/FakeClock.h"
#include "settings/AtomicFile.h"

namespace lz {
namespace {

// Ratios are percentages with at most two decimals and no trailing zeros, so 1 of 3 gives 33.33%
// and 1 of 8 gives 12.5%. A total of 0 switches to kilobytes received, so 1536 bytes gives 1.5KB.
// Times are milliseconds shown as seconds, so 1234 gives 1.234S.
TEST(DownloadProgressText, PercentOrKilobytesAndSeconds) {
  struct Case {
    std::int64_t total, received, elapsed;
    const char* ratio;
    const char* time;
  };
  const Case cases[] = {
      {2048, 512, 1500, "25%", "1.5S"}, {2048, 2048, 1000, "100%", "1S"}, {3, 1, 10, "33.33%", "0.01S"},
      {3, 2, 1234, "66.67%", "1.234S"}, {8, 1, 5, "12.5%", "0.005S"},     {0, 1536, 10, "1.5KB", "0.01S"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(downloadRatioText(c.total, c.received), c.ratio);
    EXPECT_EQ(downloadTimeText(c.elapsed), c.time);
  }
}

// Holds one progress callback's four arguments, in the order downloadToFile passes them.
struct Report {
  std::int32_t total, received, elapsed, receivedNow;
};

class DownloaderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = new test::TempDir;
    s_payload.resize(35'000);
    // The payload is the alphabet repeated, so a lost, repeated or misplaced chunk changes the
    // content the tests compare.
    for (std::size_t i = 0; i < s_payload.size(); ++i) s_payload[i] = static_cast<char>('a' + i % 26);
    test::writeFile(s_root->path() / "payload.bin", s_payload);
    s_server = new test::LocalServer(s_root->path());
  }
  // The server is deleted before the folder it serves.
  static void TearDownTestSuite() {
    delete s_server;
    delete s_root;
  }
  void SetUp() override { ASSERT_TRUE(s_server->ready()); }

  // The Downloader is taken by value so a test can pass one made with a CA file or a clock.
  // Reports are cleared so each call's callbacks stand alone.
  int download(const std::string& url, const std::filesystem::path& target, Downloader downloader = Downloader()) {
    reports.clear();
    return downloader.downloadToFile(url, target,
                                     [this](std::int32_t t, std::int32_t r, std::int32_t e, std::int32_t n) {
                                       reports.push_back({t, r, e, n});
                                     });
  }

  std::vector<Report> reports;
  test::TempDir dir;
  static test::TempDir* s_root;
  static test::LocalServer* s_server;
  static std::string s_payload;
};
test::TempDir* DownloaderTest::s_root = nullptr;
test::LocalServer* DownloaderTest::s_server = nullptr;
std::string DownloaderTest::s_payload;

TEST_F(DownloaderTest, SavesTheBodyInChunksAndReportsAfterEach) {
  const auto target = dir / "out.bin";
  test::writeFile(target, std::string(100'000, 'z'));  // an older, longer file is replaced, not extended

  ASSERT_EQ(download(s_server->http("/files/payload.bin"), target), kDownloadDone);
  EXPECT_EQ(test::readFile(target), s_payload);
  // 35,000 bytes must arrive over at least four callbacks, each adding at least one byte and at
  // most kChunkBytes.
  ASSERT_GE(reports.size(), 4u);
  std::int32_t previous = 0;
  for (const auto& r : reports) {
    EXPECT_EQ(r.total, 35'000);
    EXPECT_GT(r.received, previous);
    EXPECT_LE(r.received - previous, static_cast<std::int32_t>(Downloader::kChunkBytes));
    EXPECT_EQ(r.receivedNow, r.received);
    EXPECT_GT(r.elapsed, 0);
    previous = r.received;
  }
  EXPECT_EQ(reports.back().received, 35'000);
}

TEST_F(DownloaderTest, ElapsedTimeOfZeroIsReportedAsTen) {
  FakeClock frozen;
  // A frozen clock makes every measured span zero, and the downloader reports 10 in its place.
  ASSERT_EQ(download(s_server->http("/files/payload.bin"), dir / "out.bin", Downloader({}, &frozen)), kDownloadDone);
  ASSERT_FALSE(reports.empty());
  for (const auto& r : reports) EXPECT_EQ(r.elapsed, 10);
}

TEST_F(DownloaderTest, ResultCodes) {
  const auto existing = dir / "kept.bin";
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::closedPort()) + "/x";
  struct Case {
    std::string url;
    std::filesystem::path target;
    int code;
    std::string fileAfter;  // expected content, when the target is a readable file
  };
  const Case cases[] = {
      {closed, existing, kDownloadUrlFailed, "old"},
      {"ftp://127.0.0.1/x", existing, kDownloadUrlFailed, "old"},
      {s_server->http("/files/payload.bin"), dir / "no/such/folder/f", kDownloadFileFailed, ""},
      // A cut transfer leaves the file it would have replaced as it was.
      {s_server->http("/files/payload.bin?drop=12000"), existing, kDownloadReadFailed, "old"},
      {s_server->http("/files/payload.bin?nolength=1"), dir / "open-end.bin", kDownloadDone, s_payload},
      {s_server->http("/redirect?to=" + s_server->http("/files/payload.bin")), dir / "moved.bin", kDownloadDone,
       s_payload},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The file is reset before every case, so finding "old" afterwards shows a failing case left
    // the file as it was.
    test::writeFile(existing, "old");
    EXPECT_EQ(download(c.url, c.target), c.code);
    // An empty fileAfter skips the content check, as for the target inside a folder that does not
    // exist.
    if (!c.fileAfter.empty()) {
      EXPECT_EQ(test::readFile(c.target), c.fileAfter);
    }
  }
  // No case, failed or finished, may leave a temporary file behind in the target folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_FALSE(isLeftoverTemporary(entry.path().filename().string())) << entry.path();
}

// A server that would pack the transfer sends the file as it is: the progress is measured
// against the real length and never passes 100 %.
TEST_F(DownloaderTest, AsksForTheFileUnpackedSoProgressEndsAtTheRealTotal) {
  ASSERT_EQ(download(s_server->http("/echo"), dir / "request.txt"), kDownloadDone);
  const std::string request = test::readFile(dir / "request.txt");
  // The /echo route's body is the request itself, so its headers can be searched in the saved
  // file.
  EXPECT_NE(request.find("Accept-Encoding: identity\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("gzip"), std::string::npos) << request;

  const std::string text(200'000, 'a');  // packs to a few hundred bytes
  test::writeFile(s_root->path() / "packable.txt", text);
  // Even when gzip=1 asks the server to pack the file, the body must arrive unpacked, so every
  // report's total is the real 200,000 bytes.
  ASSERT_EQ(download(s_server->http("/files/packable.txt?gzip=1"), dir / "packable.txt"), kDownloadDone);
  EXPECT_EQ(test::readFile(dir / "packable.txt"), text);
  ASSERT_FALSE(reports.empty());
  for (const auto& r : reports) {
    EXPECT_EQ(r.total, 200'000);
    EXPECT_LE(r.received, r.total);
  }
  EXPECT_EQ(downloadRatioText(reports.back().total, reports.back().received), "100%");
  EXPECT_EQ(downloadRatioText(300, 139'802), "100%") << "more than announced is still done";
}

TEST_F(DownloaderTest, MissingContentLengthGivesTotalZero) {
  ASSERT_EQ(download(s_server->http("/files/payload.bin?nolength=1"), dir / "f"), kDownloadDone);
  ASSERT_FALSE(reports.empty());
  for (const auto& r : reports) EXPECT_EQ(r.total, 0);
  EXPECT_EQ(reports.back().received, 35'000);
}

TEST_F(DownloaderTest, OnlyAFileIsReplacedNeverADevice) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Writing to /dev/full fails, so the downloader must return a file failure and the device must
  // still be a character device afterwards.
  EXPECT_EQ(download(s_server->http("/files/payload.bin"), "/dev/full"), kDownloadFileFailed);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device was replaced";
}

TEST_F(DownloaderTest, HttpsNeedsATrustedCertificate) {
  if (!s_server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
  const auto target = dir / "tls.bin";
  // Without the test CA the server's certificate is not trusted, which gives a URL failure and
  // creates no target file.
  EXPECT_EQ(download(s_server->https("/files/payload.bin"), target), kDownloadUrlFailed);
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(download(s_server->https("/files/payload.bin"), target, Downloader(s_server->caFile())), kDownloadDone);
  EXPECT_EQ(test::readFile(target), s_payload);
  // A redirect from https to plain http fails even when the CA is trusted.
  EXPECT_EQ(download(s_server->https("/redirect?to=" + s_server->http("/files/payload.bin")), target,
                     Downloader(s_server->caFile())),
            kDownloadUrlFailed);
}

}  // namespace
}  // namespace lz
