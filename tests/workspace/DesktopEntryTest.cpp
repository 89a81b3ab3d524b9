/*
 * Tests the handling of desktop entry files: parsing the main group with localized names,
 * splitting Exec into arguments, listing the application folders from home and data settings, and
 * deciding trust by execute bit or location. It also tests matching an Exec line to a program and
 * finding that program's icon by scanning entries in folder order. Files and links are built in a
 * temporary folder for each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempDir.h"
#include "platform/DesktopEntry.h"

namespace lz {
namespace {

TEST(DesktopEntry, Parse) {
  // Only the [Desktop Entry] group is read, so the action's Name does not win. Spaces around the
  // key and value are trimmed, "\s" becomes a space, and the most specific localized name is
  // chosen.
  const auto entry = parseDesktopEntry(
      "# comment\n[Desktop Entry]\nType=Application\nName=Text Editor\nName[zh]=编辑器\n"
      "Name[zh_CN]=文本编辑器\nExec=gedit %U\nIcon = accessories-text-editor \nPath=/tmp\\sdir\nTerminal=true\n"
      "[Desktop Action new]\nName=New Window\nExec=gedit --new\n");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->type, "Application");
  EXPECT_EQ(entry->name, "文本编辑器");
  EXPECT_EQ(entry->exec, "gedit %U");
  EXPECT_EQ(entry->icon, "accessories-text-editor");
  EXPECT_EQ(entry->path, "/tmp dir");
  EXPECT_TRUE(entry->terminal);
  // zh_TW.UTF-8 has no exact entry and falls back to Name[zh]. The C locale keeps the plain Name.
  EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nName=A\nName[zh]=乙\n", "zh_TW.UTF-8")->name, "乙");
  EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nName=A\n", "C")->name, "A");
  // Input with no main group, or 5000 bytes of 0xFF, gives no entry. A truncated last line without
  // '=' still gives one.
  EXPECT_FALSE(parseDesktopEntry("Name=A\nExec=a\n"));
  EXPECT_FALSE(parseDesktopEntry(std::string(5000, '\xFF')));
  EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nName"));  // truncated: what is there is read
}

// Field codes %U, %f, %i, %c and %k are dropped and %% becomes %. Quotes group words, \" keeps a
// quote, and repeated spaces separate nothing extra. An unclosed quote, or empty input, gives no
// arguments at all.
TEST(DesktopEntry, ExecArgumentsWithoutFieldCodes) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"gedit %U", {"gedit"}},
      {"vlc --started-from-file %f", {"vlc", "--started-from-file"}},
      {"app --icon %i %c %k", {"app", "--icon"}},
      {"\"/opt/My App/run\" --name=\"a \\\"b\\\"\" 100%%", {"/opt/My App/run", "--name=a \"b\"", "100%"}},
      {"env LANG=C  foo", {"env", "LANG=C", "foo"}},
      {"sh -c \"echo $HOME; rm x\"", {"sh", "-c", "echo $HOME; rm x"}},  // one argument, no shell runs it
      {"\"unclosed", {}},
      {"", {}},
  };
  for (const auto& [exec, argv] : cases) EXPECT_EQ(desktopExecArgv(exec), argv) << exec;
}

// The arguments are home, data home and the data-folder list. With data home and the list both
// empty, the standard three folders are used. Relative and empty entries in the list are dropped,
// /usr/local/share/applications is still added after the listed ones, and a relative data home is
// ignored.
TEST(DesktopEntry, ApplicationFolders) {
  using Folders = std::vector<std::filesystem::path>;
  EXPECT_EQ(applicationFolders("/home/u", "", ""),
            (Folders{"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}));
  EXPECT_EQ(applicationFolders("/home/u", "/data/home", "/opt/share:relative:/usr/share:"),
            (Folders{"/data/home/applications", "/opt/share/applications", "/usr/share/applications",
                     "/usr/local/share/applications"}));
  EXPECT_EQ(applicationFolders("", "relative", "")[0], "/usr/local/share/applications");
}

// Trusted: a file anywhere below a listed folder, a file with its execute bit, and a link whose
// target is inside. Not trusted: a link pointing out to a download, and a sibling folder whose
// name only starts like the listed one. trustDesktopEntry adds execute where read is granted,
// turning 0640 into 0750.
TEST(DesktopEntry, TrustedByExecuteBitOrSystemFolder) {
  TempDir dir;
  const std::string apps = dir.dir("share/applications");
  const std::string system = dir.file("share/applications/sub/editor.desktop", "[Desktop Entry]\n");
  const std::string downloaded = dir.file("Downloads/evil.desktop", "[Desktop Entry]\n");
  const std::string marked = dir.file("Desktop/mine.desktop", "[Desktop Entry]\n", true);
  const std::filesystem::path linkIntoApps = dir.path / "Desktop/link.desktop";
  const std::filesystem::path linkOutOfApps = dir.path / "share/applications/out.desktop";
  std::filesystem::create_symlink(system, linkIntoApps);
  std::filesystem::create_symlink(downloaded, linkOutOfApps);
  // The folder is listed with a trailing slash, and matching must still work.
  const std::vector<std::filesystem::path> folders{apps + "/"};

  EXPECT_TRUE(isTrustedDesktopEntry(system, folders));
  EXPECT_TRUE(isTrustedDesktopEntry(marked, folders));
  EXPECT_TRUE(isTrustedDesktopEntry(linkIntoApps, folders));  // the content is the system's
  EXPECT_FALSE(isTrustedDesktopEntry(downloaded, folders));
  EXPECT_FALSE(isTrustedDesktopEntry(linkOutOfApps, folders));  // a link does not launder a download
  EXPECT_FALSE(isTrustedDesktopEntry(dir.path / "share/applications-other/x.desktop", folders));
  EXPECT_FALSE(isTrustedDesktopEntry(dir.path / "missing.desktop", folders));

  chmod(downloaded.c_str(), 0640);
  ASSERT_TRUE(trustDesktopEntry(downloaded));
  struct stat info {};
  stat(downloaded.c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0750u);  // executable for whoever may read it
  EXPECT_TRUE(isTrustedDesktopEntry(downloaded, folders));
  EXPECT_FALSE(trustDesktopEntry(dir.path / "missing.desktop"));
}

// A bare name counts when it equals the file name of the link or of its target. An absolute path
// counts when it resolves to the same file. A leading env and its NAME=value words are skipped.
// Other programs, relative paths containing a slash, env alone, and an empty argv all fail.
TEST(DesktopEntry, ExecStartsProgram) {
  TempDir dir;
  const std::string real = dir.file("bin/gimp-2.10", "ELF", true);
  const std::filesystem::path link = dir.path / "bin/gimp";
  std::filesystem::create_symlink("gimp-2.10", link);
  const std::string other = dir.file("bin/other", "ELF", true);
  struct Case {
    std::vector<std::string> argv;
    std::filesystem::path program;
    bool starts;
  };
  const Case cases[] = {
      {{"gimp-2.10"}, link, true},  // the link's target is the program the entry names
      {{"gimp"}, link, true},
      {{real}, link, true},
      {{link.string(), "%U"}, real, true},
      {{"env", "GDK_BACKEND=x11", "gimp"}, link, true},
      {{"/usr/bin/env", "A=1", "B=2", "gimp-2.10"}, real, true},
      {{"other"}, link, false},
      {{other}, link, false},
      {{"bin/gimp"}, link, false},  // relative paths name nothing certain
      {{"env"}, link, false},
      {{}, link, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.argv) shown += a + " ";
    EXPECT_EQ(execStartsProgram(c.argv, c.program), c.starts) << shown << "-> " << c.program;
  }
}

// Only .desktop files are read, subfolders included. An entry that matches but has no Icon is
// passed over. A matching entry in an earlier folder wins over the system's. An unknown program,
// or only missing folders, gives an empty icon.
TEST(DesktopEntry, IconOfProgramFromTheEntryThatStartsIt) {
  TempDir dir;
  const std::string program = dir.file("bin/gimp-2.10", "ELF", true);
  const std::filesystem::path link = dir.path / "bin/gimp";
  std::filesystem::create_symlink("gimp-2.10", link);
  const std::string home = dir.dir("home/applications");
  const std::string system = dir.dir("usr/applications");
  dir.file("usr/applications/gimp.desktop", "[Desktop Entry]\nType=Application\nExec=gimp-2.10 %U\nIcon=gimp\n");
  dir.file("usr/applications/aaa-noicon.desktop", "[Desktop Entry]\nType=Application\nExec=gimp\n");
  dir.file("usr/applications/kde/zz.desktop", "[Desktop Entry]\nType=Application\nExec=other\nIcon=other\n");
  dir.file("usr/applications/readme.txt", "Exec=gimp\nIcon=wrong\n");
  EXPECT_EQ(iconOfProgram(link, {home, system}), "gimp");
  // The user's own entry overrides the system's; entries in subfolders count.
  dir.file("home/applications/sub/my-gimp.desktop",
           "[Desktop Entry]\nType=Application\nExec=" + program + "\nIcon=/icons/my.png\n");
  EXPECT_EQ(iconOfProgram(link, {home, system}), "/icons/my.png");
  EXPECT_EQ(iconOfProgram(dir.path / "bin/unknown", {home, system}), "");
  EXPECT_EQ(iconOfProgram(link, {dir.path / "missing"}), "");
}

}  // namespace
}  // namespace lz
