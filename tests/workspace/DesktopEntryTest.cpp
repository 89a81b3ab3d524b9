#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

namespace lz {
namespace {

TEST(DesktopEntry, Parse) {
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
  EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nName=A\nName[zh]=乙\n", "zh_TW.UTF-8")->name, "乙");
  EXPECT_EQ(parseDesktopEntry("[Desktop Entry]\nName=A\n", "C")->name, "A");
  EXPECT_FALSE(parseDesktopEntry("Name=A\nExec=a\n"));
  EXPECT_FALSE(parseDesktopEntry(std::string(5000, '\xFF')));
  EXPECT_TRUE(parseDesktopEntry("[Desktop Entry]\nName"));  // truncated: what is there is read
}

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

}  // namespace
}  // namespace lz
