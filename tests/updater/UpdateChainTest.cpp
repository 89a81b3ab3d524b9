// The whole chain on one machine: the version check reads a local feed into config.ini, the
// updater replaces the program from it, and a sibling tool's groups download from the stored
// requests.

#include <gtest/gtest.h>

#include "../net/LocalServer.h"
#include "../net/VersionFeedPage.h"
#include "../tools/ZipBuilder.h"
#include "net/FileDigest.h"
#include "net/IniSettingsStore.h"
#include "net/VersionCheck.h"
#include "platform/Ui.h"
#include "platform/fake/FakeProcesses.h"
#include "tools/DownloadJob.h"
#include "updater/UpdateWorker.h"

namespace lz {
namespace {

// One host for all three stages: it records captions, first lines of questions and the end request
// in `seen`, and answers every question with OK, so each stage takes its go-ahead path.
struct AgreeingHost : VersionCheckHost, UpdaterHost, DownloadJobObserver {
  std::vector<std::string> seen;
  void showCaption(const std::string& caption) override { seen.push_back(caption); }
  int askToUpdate(const std::string& text, const std::string&) override { return ask(text, ""); }
  void cleanUpForQuit() override {}
  void endProgram() override { seen.push_back("end"); }
  void showProgress(bool, const std::string&, const std::string&) override {}
  int ask(const std::string& text, const std::string&) override {
    // Only the text up to the first '\r' is kept, so a multi-line question is compared by its
    // first line.
    seen.push_back(text.substr(0, text.find('\r')));
    return kAnswerOk;
  }
  void tell(const std::string& text, const std::string& title) override { ask(text, title); }
  void groupStarted(const std::string&, const std::string&, const std::string&) override {}
  void progress(const std::string&, const std::string&) override {}
  void headline(const std::string&) override {}
};

std::string escapedLink(const std::string& address) {
  std::string escaped;
  for (char c : address) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return "<a href=\"" + escaped + "\">";
}

TEST(UpdateChain, FeedThenUpdaterThenSiblingToolDownload) {
  test::TempDir served;
  test::LocalServer server(served.path());
  ASSERT_TRUE(server.ready());
  if (!server.tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
  const auto& root = served.path();
  test::writeFile(root / "program.bin", "the new program");
  test::ZipBuilder(root / "Zeldor1.zip").add("Zeldor.exe", "converter");
  test::ZipBuilder(root / "Zeldor2.zip").add("codecs/x.bin", "codec");
  test::writeFile(root / "program.html", escapedLink(server.https("/files/program.bin")));
  test::writeFile(root / "zel1", escapedLink(server.https("/files/Zeldor1.zip")));
  test::writeFile(root / "zel2", escapedLink(server.https("/files/Zeldor2.zip")));
  // The feed's digest list is name=sha256 pairs joined by '!': one for the program and one for
  // each Zeldor archive.
  const std::string digests = "program=" + sha256HexOfFile(root / "program.bin") +
                              "!Zeldor1=" + sha256HexOfFile(root / "Zeldor1.zip") +
                              "!Zeldor2=" + sha256HexOfFile(root / "Zeldor2.zip");
  // A percent-encoded plain-HTTP address of the page program.html, with ':' as %3A, '?' as %3F and
  // '=' as %3D; that page holds the HTTPS link to program.bin.
  const std::string programTarget =
      "http%3A//127.0.0.1%3A" + std::to_string(server.httpPort) + "/page%3Fid%3Dprogram.html";
  test::writeFile(root / "feed.html", test::feedPage("1.0.2.0", programTarget, digests));

  test::TempDir base;
  test::writeFile(base / "lanzhou-toolbox", "the old program");
  IniFile configFile(base / "config.ini");
  IniSettingsStore settings(configFile);
  FakeProcesses processes;
  AgreeingHost host;

  VersionCheckSetup check;
  check.runDir = base.path();
  check.executableName = "lanzhou-toolbox";
  check.feedUrl = server.https("/files/feed.html");
  check.caFile = server.caFile();
  versionCheck(check, settings, processes, host);
  // The version check replaces nothing itself: it starts the updater at file/更新.exe, with no
  // arguments, as the only process.
  ASSERT_EQ(processes.started, std::vector<std::vector<std::string>>{{(base / "file/更新.exe").string()}});

  UpdaterSetup update;
  update.baseDir = base.path();
  update.caFile = server.caFile();
  // The updater works from what the check stored in config.ini and overwrites the old program file
  // in place.
  runUpdater(update, settings, processes, host);
  EXPECT_EQ(test::readFile(base / "lanzhou-toolbox"), "the new program");

  DownloadJobSetup download;
  download.runDir = base.path();
  download.caFile = server.caFile();
  // Zeldor's download requests are read back from section chengxu of config.ini, which only the
  // earlier stages of this test write.
  const DownloadJob job{"Zeldor", splitDownloadRequests(settings.read("chengxu", "Zeldor"))};
  EXPECT_EQ(runDownloadJob(job, download, settings, host), DownloadJobResult::Done);
  EXPECT_EQ(test::readFile(base / "file/Zeldor/Zeldor.exe"), "converter");
  EXPECT_EQ(test::readFile(base / "file/Zeldor/codecs/x.bin"), "codec");

  // The whole exchange in order: the check's caption, the update question, the quit request, then
  // the updater's completion question; the download job adds no entry.
  EXPECT_EQ(host.seen, (std::vector<std::string>{"岚舟文件工具箱(1.0.1.7)", "发现【lanzhou-toolbox】有新版本:1.0.2.0",
                                                 "end", "程序已经更新完毕,版本号【1.0.2.0】，是否启动程序？"}));
}

}  // namespace
}  // namespace lz
