// What a start costs: the panel comes up without mapping the network library or the media
// libraries (they load on the first request and the first sound) or a second face of its
// font, its executable does not ask for those libraries, and a second start leaves the files
// it wrote at the first one untouched.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "e2e/DesktopSession.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

class LazyLibrariesE2E : public SessionTest {
 protected:
  pid_t panelPid() {
    for (pid_t pid : lz::testing::processesRunningFrom(session.root())) {
      std::error_code ec;
      if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename() == "lanzhou-toolbox") return pid;
    }
    return -1;
  }
  std::string mappedFiles() {
    std::ifstream maps("/proc/" + std::to_string(panelPid()) + "/maps");
    std::stringstream all;
    all << maps.rdbuf();
    return all.str();
  }
};

constexpr const char* kDeferredLibraries[] = {"libcurl", "libQt6Multimedia", "libQt6Network"};

TEST_F(LazyLibrariesE2E, ExecutableDoesNotLinkNetworkOrMediaLibraries) {
  int exitCode = -1;
  const std::string dynamic = lz::testing::runCapture({"readelf", "-d", LZ_PROGRAM}, &exitCode);
  ASSERT_EQ(exitCode, 0);
  ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
  for (const char* library : kDeferredLibraries) EXPECT_EQ(dynamic.find(library), std::string::npos) << library;
}

TEST_F(LazyLibrariesE2E, ShownPanelHasNotLoadedThemAndASecondStartRewritesNothing) {
  ASSERT_TRUE(session.start());
  ASSERT_GT(panelPid(), 0);
  const std::string maps = mappedFiles();
  ASSERT_NE(maps.find("libQt6Widgets"), std::string::npos) << "not the panel's maps";
  for (const char* library : kDeferredLibraries) EXPECT_EQ(maps.find(library), std::string::npos) << library;
  EXPECT_NE(maps.find("NotoSansCJK-Regular"), std::string::npos) << "the interface font was not loaded";
  EXPECT_EQ(maps.find("NotoSansCJK-Bold"), std::string::npos) << "the bold face was loaded though nothing is bold";

  const fs::path entry = session.runDir() / "岚舟文件工具箱.desktop";
  struct stat first {};
  ASSERT_EQ(stat(entry.c_str(), &first), 0) << "the desktop entry was not written";
  session.stop();
  ASSERT_TRUE(session.start());
  // A later start reads only the program's own pictures, PNG decoded directly (through Qt,
  // every image format plugin would be loaded). A first start draws the tools' icons.
  EXPECT_EQ(mappedFiles().find("/imageformats/"), std::string::npos) << "an image format plugin was loaded";
  struct stat second {};
  ASSERT_EQ(stat(entry.c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino) << "the unchanged entry was replaced";
  EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
  EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace lz::e2e
