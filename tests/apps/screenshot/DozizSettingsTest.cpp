#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/Hotkeys.h"
#include "screenshot/DozizSettings.h"
#include "support/TempFolder.h"

namespace lz::doziz {
namespace {

namespace fs = std::filesystem;

struct ValueCase {
  const char* value;
  std::optional<ToolHotkey> expected;
};

TEST(DozizSettings, HotkeyValues) {
  const ValueCase cases[] = {
      // What the panel writes, with and without the quotes the profile reader may leave.
      {R"("201326680, 88")", ToolHotkey{6, 'X'}},
      {"201326672,80", ToolHotkey{6, 'P'}},
      // What an earlier panel wrote (Shift+J, F6): read as written; the reader refuses Shift+J.
      {R"("33554506, 74")", ToolHotkey{1, 74}},
      {"33554506, 74", ToolHotkey{1, 74}},
      {R"("16777269, 117")", ToolHotkey{0, 117}},
      {"  16777269 ,117  ", ToolHotkey{0, 117}},
      // Ctrl+Alt+A; the combination decides when the two codes disagree.
      {"201326657, 65", ToolHotkey{6, 65}},
      {"33554506, 75", ToolHotkey{1, 74}},
      {"33554506", ToolHotkey{1, 74}},
      // A key the combination does not name in a known way takes the virtual-key code.
      {"16777350, 45", ToolHotkey{0, 45}},
      // Readable forms.
      {"Shift+J", ToolHotkey{1, 74}},
      {"ctrl + alt + f6", ToolHotkey{6, 117}},
      {"F12", ToolHotkey{0, 123}},
      {"Print", ToolHotkey{0, 44}},
      {"Control + PageUp", ToolHotkey{2, 33}},
      {"Shift+F24", ToolHotkey{1, 135}},
      {"none", std::nullopt},
      // Unusable: the caller keeps its default.
      {"", std::nullopt},
      {R"("")", std::nullopt},
      {"33554506,", std::nullopt},
      {"33554506, 74, 1", std::nullopt},
      {"33554506, J", std::nullopt},
      {"-74, 74", std::nullopt},
      {"99999999999999999999, 74", std::nullopt},
      {"J, 74", std::nullopt},
      {"0x2000004A, 74", std::nullopt},
      {"285212746, 74", ToolHotkey{kModSuper, 74}},  // Super+J
      {"1073741898, 74", std::nullopt},              // an unknown modifier bit
      {"50331680, 16", std::nullopt},                // Shift alone
      {"16777350, 16", std::nullopt},                // unknown key, and a modifier for its code
      {"Shift+", std::nullopt},
      {"Hyper+J", std::nullopt},
      {"F25", std::nullopt},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(parseHotkeyValue(c.value), c.expected) << "value: [" << c.value << "]";
}

TEST(DozizSettings, HotkeyTextNamesTheKey) {
  EXPECT_EQ(hotkeyText({1, 74}), "Shift+J");
  EXPECT_EQ(hotkeyText({0, 117}), "F6");
  EXPECT_EQ(hotkeyText({7, 44}), "Ctrl+Alt+Shift+Print");
  EXPECT_EQ(hotkeyText({kModSuper, 'X'}), "Super+X");
}

class DozizFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = lz::test::makeTempFolder("doziz-test"); }
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  fs::path dir;
};

TEST_F(DozizFiles, ConfigKeysWithDefaultsForWhatIsMissingOrBroken) {
  const fs::path ini = dir / "config.ini";
  EXPECT_EQ(readDozizHotkeys(ini), (DozizHotkeys{kDefaultSnipKey, kDefaultPasteKey})) << "no file";

  write(ini, "[General]\r\nsnip=\"16777269, 117\"\r\n[hotkey]\r\nSNIP=\"201326657, 65\"\r\npaste=garbage\r\n");
  EXPECT_EQ(readDozizHotkeys(ini), (DozizHotkeys{{6, 65}, kDefaultPasteKey}));

  write(ini, "[Hotkey]\npaste=\"16777268, 116\"\n");
  EXPECT_EQ(readDozizHotkeys(ini), (DozizHotkeys{kDefaultSnipKey, {0, 116}}));
}

// A hand-edited key that types or edits text is refused with a reason, and the default is used.
TEST_F(DozizFiles, KeysThatTypeTextAreRefusedWithAReason) {
  const fs::path ini = dir / "config.ini";
  write(ini, "[Hotkey]\nsnip=\"33554506, 74\"\npaste=Ctrl+Left\n");
  std::vector<std::string> refused;
  EXPECT_EQ(readDozizHotkeys(ini, &refused), (DozizHotkeys{kDefaultSnipKey, kDefaultPasteKey}));
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], "截图快捷键 Shift+J 会在其它程序里输入或编辑文字，不能用作全局快捷键，已改用 Ctrl+Alt+X。");
  EXPECT_NE(refused[1].find("Ctrl+Left"), std::string::npos);
  write(ini, "[Hotkey]\nsnip=Super+S\n");
  refused.clear();
  EXPECT_EQ(readDozizHotkeys(ini, &refused).snip, (ToolHotkey{kModSuper, 'S'}));
  EXPECT_TRUE(refused.empty());
}

TEST_F(DozizFiles, DefaultNameCarriesDateAndTime) {
  std::tm at{};
  at.tm_year = 2026 - 1900;
  at.tm_mon = 0;
  at.tm_mday = 5;
  at.tm_hour = 7;
  at.tm_min = 8;
  at.tm_sec = 9;
  EXPECT_EQ(defaultSnapshotName(at), "截图_20260105_070809.png");
}

TEST_F(DozizFiles, SaveFolderPrefersTheDesktopsPicturesFolderThenPicturesThenHome) {
  const std::string userDirs =
      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_PICTURES_DIR=\"$HOME/图片\"\n";
  EXPECT_EQ(snapshotFolder(dir, userDirs), dir) << "nothing exists: the home folder";
  fs::create_directories(dir / "Pictures");
  EXPECT_EQ(snapshotFolder(dir, userDirs), dir / "Pictures") << "the named folder is missing";
  fs::create_directories(dir / "图片");
  EXPECT_EQ(snapshotFolder(dir, userDirs), dir / "图片");
  fs::create_directories(dir / "shots");
  EXPECT_EQ(snapshotFolder(dir, "XDG_PICTURES_DIR=\"" + (dir / "shots").string() + "\"\n"), dir / "shots");
  EXPECT_EQ(snapshotFolder(dir, "XDG_PICTURES_DIR=\"$HOME/\"\n"), dir / "Pictures");
}

}  // namespace
}  // namespace lz::doziz
