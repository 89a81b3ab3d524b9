#pragma once

#include <gtest/gtest.h>

#include "../net/LocalServer.h"
#include "../net/MemorySettingsStore.h"
#include "ZipBuilder.h"
#include "net/FileDigest.h"

namespace lz::test {

// A run directory and a loopback server with the download pages and archives of a sibling
// tool: "page<k>.html" names the archive "<folder><k>.zip" with an escaped https address, as
// the real download pages do. Digests of the published archives go into `settings`.
class DownloadFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_served = new TempDir;
    s_server = new LocalServer(s_served->path());
  }
  static void TearDownTestSuite() {
    delete s_server;
    delete s_served;
  }
  void SetUp() override {
    ASSERT_TRUE(s_server->ready());
    if (!s_server->tlsReady()) GTEST_SKIP() << "no openssl tool to make a test CA";
  }

  // Publishes group k: an archive with `files` (name, content) and a page pointing to it.
  // `query` is added to the archive's address (see local_server.py: "?drop=N" cuts it off).
  std::string publish(const std::string& archiveName, const std::vector<std::pair<std::string, std::string>>& files,
                      bool publishDigest = true, const std::string& query = {}) {
    const auto archive = s_served->path() / archiveName;
    {
      ZipBuilder zip(archive);
      for (const auto& [name, content] : files) zip.add(name, content);
    }
    const std::string stem = archiveName.substr(0, archiveName.size() - 4);
    if (publishDigest) settings.write(kDigestSection, stem, sha256HexOfFile(archive));
    const std::string address = s_server->https("/files/" + archiveName + query);
    std::string escaped;
    for (char c : address) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    writeFile(s_served->path() / (stem + ".html"),
              "<script>var d={\"name\":\"tool\",\"url\":\"" + escaped + "\",\"x\":1};</script>");
    return s_server->http("/files/" + stem + ".html");
  }

  TempDir runDir;
  MemorySettingsStore settings;
  static TempDir* s_served;
  static LocalServer* s_server;
};
inline TempDir* DownloadFixture::s_served = nullptr;
inline LocalServer* DownloadFixture::s_server = nullptr;

}  // namespace lz::test
