/*
 * Tests the desktop-entry helpers inside a scratch folder named after the process id: how the
 * entry text quotes its Exec path, autostart registration under a given config folder, moving the
 * shortcut onto the desktop, and finding the desktop folder from user-dirs.dirs. SetUp clears and
 * recreates the folder so files left by an earlier run cannot leak in, and TearDown removes it
 * again.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "shell/DesktopIntegration.h"

namespace lz {
namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DesktopIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("lz-desktop-" + std::to_string(getpid()));
    fs::remove_all(root);
    // The space in "run dir" means every test that uses exe also covers paths that need quoting.
    fs::create_directories(root / "run dir");
    fs::create_directories(root / "Desktop");
    exe = root / "run dir" / "lanzhou-toolbox";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root, exe;
};

TEST_F(DesktopIntegrationTest, ExecLineQuotesThePath) {
  const std::string text = desktopEntryText("/opt/my dir/100%/tool", "岚舟文件工具箱");
  // The expected Exec line wraps the whole path in double quotes because it holds spaces, and
  // doubles the percent sign, so "100%" appears as "100%%".
  EXPECT_NE(text.find("Exec=\"/opt/my dir/100%%/tool\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Name=岚舟文件工具箱\n"), std::string::npos);
}

TEST_F(DesktopIntegrationTest, AutostartEntryNamedAfterTheExecutable) {
  ASSERT_TRUE(registerAutostart(exe, root / "config"));
  const fs::path entry = root / "config" / "autostart" / "lanzhou-toolbox.desktop";
  EXPECT_NE(readAll(entry).find(exe.string()), std::string::npos);
}

TEST_F(DesktopIntegrationTest, ShortcutMovesToTheDesktopOnceAndIsExecutable) {
  // The first call moves the entry out of the run folder onto the desktop and makes it executable
  // for its owner.
  placeDesktopShortcut(exe, root / "Desktop");
  const fs::path onDesktop = root / "Desktop" / kDesktopEntryName;
  ASSERT_TRUE(fs::exists(onDesktop));
  EXPECT_FALSE(fs::exists(root / "run dir" / kDesktopEntryName));
  struct stat st {};
  ASSERT_EQ(stat(onDesktop.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // A later start leaves the user's entry alone and keeps the fresh one in the run folder.
  std::ofstream(onDesktop) << "user edited";
  // On this second call the edited desktop file is kept as the user wrote it, and a fresh entry
  // stays in the run folder instead.
  placeDesktopShortcut(exe, root / "Desktop");
  EXPECT_EQ(readAll(onDesktop), "user edited");
  EXPECT_TRUE(fs::exists(root / "run dir" / kDesktopEntryName));
}

TEST_F(DesktopIntegrationTest, DesktopFolderFromUserDirs) {
  fs::create_directories(root / "config");
  // With no user-dirs.dirs the folder is the home folder plus "Desktop"; once the file sets
  // XDG_DESKTOP_DIR, its "$HOME" is replaced by the given home and the comment line is passed
  // over.
  EXPECT_EQ(desktopFolder("/home/u", root / "config"), fs::path("/home/u/Desktop"));
  std::ofstream(root / "config" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
  EXPECT_EQ(desktopFolder("/home/u", root / "config"), fs::path("/home/u/桌面"));
}

}  // namespace
}  // namespace lz
