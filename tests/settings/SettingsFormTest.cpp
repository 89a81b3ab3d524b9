/*
 * Tests SettingsForm, the window-free logic behind the settings window, against a temporary
 * folder, an IniFile in it, a FakeUi that records messages, and hooks that log each style,
 * transparency, tab and autostart change. The form is opened from the live LoadedSettings, and
 * preview calls change those values and the hooks at once. Close takes back an unsaved preview.
 * Save first checks the ring file, then writes every key in a fixed section order, and only then
 * applies the values to the run. Free helpers are tested directly: ringFileProblem, mayHideTab and
 * readTabVisibility.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "TestFiles.h"
#include "platform/fake/FakeUi.h"
#include "settings/IniFile.h"
#include "settings/SettingsForm.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Section names of an INI text in file order.
std::vector<std::string> sectionOrder(const std::string& text) {
  // A line starting with '[' gives the text between that bracket and the first ']'. Keys, values
  // and blank lines are skipped, and a repeated section is listed again.
  std::vector<std::string> sections;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '[') sections.push_back(line.substr(1, line.find(']') - 1));
  return sections;
}

// The fixture's live settings are style 4 and level 1, and the ring is the built-in file path, so
// opening shows the default ring box ticked. Each hook only records its argument. setAutostart
// returns autostartWorks, which lets one test make the autostart entry fail.
struct SettingsFormTest : ::testing::Test {
  SettingsFormTest() {
    current.styleIndex = 4;
    current.transparencyLevel = 1;
    current.ringFile = (dir / "file" / "clock.wav").string();
    current.browserPath = "/usr/bin/firefox";
    current.useDefaultBrowser = "false";
    hooks.applyColourStyle = [this](int s) { styles.push_back(s); };
    hooks.setMainWindowTransparency = [this](int n) { steps.push_back(n); };
    hooks.setTabVisible = [this](int tab, bool visible) { tabs.emplace_back(tab, visible); };
    hooks.setAutostart = [this](bool on) {
      autostart.push_back(on);
      return autostartWorks;
    };
  }
  // Each call builds a new form over the same fixture members, so what one form writes to current,
  // ini or ui is seen by the next.
  SettingsForm form() { return SettingsForm(current, ini, ui, dir.path(), hooks); }
  // Writes the given bytes into the temporary folder under the given name and returns the full
  // path for ringFileProblem or a form value.
  std::string sound(const char* name, std::string_view bytes) {
    test::writeFile(dir / name, bytes);
    return (dir / name).string();
  }

  TempDir dir;
  IniFile ini{dir / "config.ini"};
  LoadedSettings current;
  FakeUi ui;
  SettingsFormHooks hooks;
  std::vector<int> styles, steps;
  std::vector<std::pair<int, bool>> tabs;
  std::vector<bool> autostart;
  bool autostartWorks = true;
};

TEST_F(SettingsFormTest, RingFileMustBeSoundThePlayerDecodes) {
  // Each file holds only a few leading bytes. Since a.txt and empty.wav are refused while the
  // others pass, the judgement rests on content and not on the extension.
  const std::string wav = sound("a.wav", test::raw("RIFF\x24\0\0\0WAVEfmt "));
  const std::string ogg = sound("a.ogg", "OggS\0\x02");
  const std::string flac = sound("a.flac", "fLaC\0\0\0\x22");
  const std::string tagged = sound("a.mp3", "ID3\x04\0\0");
  const std::string bare = sound("b.mp3", "\xFF\xFB\x90\x64");
  const std::string midi = sound("a.mid", test::raw("MThd\0\0\0\x06"));
  const std::string text = sound("a.txt", "hello there");
  const std::string empty = sound("empty.wav", "");
  std::filesystem::create_directory(dir / "folder.wav");
  for (const std::string& playable : {wav, ogg, flac, tagged, bare}) EXPECT_EQ(ringFileProblem(playable), std::nullopt);
  // Each refusal is matched on its message prefix only, because the path follows it. A folder with
  // a .wav name counts as missing, like a file that does not exist, and an empty path asks the
  // user to choose a file.
  const std::pair<std::string, std::string> refused[] = {{midi, "无法播放MIDI铃声："},
                                                         {text, "无法播放此铃声文件："},
                                                         {empty, "无法播放此铃声文件："},
                                                         {(dir / "folder.wav").string(), "铃声文件不存在："},
                                                         {(dir / "gone.wav").string(), "铃声文件不存在："},
                                                         {"", "请选择铃声文件"}};
  for (const auto& [file, message] : refused) {
    auto problem = ringFileProblem(file);
    ASSERT_TRUE(problem.has_value()) << file;
    EXPECT_EQ(problem->rfind(message, 0), 0u) << *problem;
  }
}

TEST_F(SettingsFormTest, LastVisibleTabIsNeverHidden) {
  // Hiding is allowed only while some other entry stays visible. {false,true,false,false} with
  // index 1 would leave nothing shown, and so would a single visible tab.
  EXPECT_TRUE(mayHideTab({true, true, true, false, true}, 1));
  EXPECT_TRUE(mayHideTab({false, true, false, true}, 1));
  EXPECT_FALSE(mayHideTab({false, true, false, false}, 1));
  EXPECT_FALSE(mayHideTab({true}, 0));
}

TEST_F(SettingsFormTest, TabVisibilityReadsEmptyAndTureAsShown) {
  // Only an empty or missing value and "ture" read as shown. "true" and "0" both hide, as the last
  // case shows. An empty string skips the write, so the first case reads a config.ini that does
  // not exist yet.
  const std::tuple<const char*, const char*, bool, bool> cases[] = {{"", "", true, true},
                                                                    {"ture", "false", true, false},
                                                                    {"false", "ture", false, true},
                                                                    {"true", "0", false, false}};
  for (const auto& [memo, search, memoShown, searchShown] : cases) {
    if (*memo) {
      ASSERT_TRUE(ini.writeSetting("beiwanglu", "beiwanglu", memo));
    }
    if (*search) {
      ASSERT_TRUE(ini.writeSetting("sousuo", "sousuo", search));
    }
    const TabVisibility shown = readTabVisibility(ini);
    EXPECT_EQ(shown.memoTab, memoShown) << memo;
    EXPECT_EQ(shown.searchTab, searchShown) << search;
  }
}

TEST_F(SettingsFormTest, OpeningShowsTheLiveValues) {
  current.styleIndex = 10;
  current.transparencyLevel = 5;
  current.playMusic = false;
  current.autorunEnabled = true;
  ASSERT_TRUE(ini.writeSetting("sousuo", "sousuo", "false"));
  SettingsForm f = form();
  SettingsFormValues v = f.open();
  EXPECT_TRUE(v.defaultRing);
  EXPECT_FALSE(v.defaultBrowser);
  EXPECT_EQ(v.browserPath, "/usr/bin/firefox");
  EXPECT_TRUE(v.memoTab);
  EXPECT_FALSE(v.searchTab);
  EXPECT_FALSE(v.playMusic);
  EXPECT_TRUE(v.autorun);
  // Style 10 shows as item 5. The style list maps item i to style 2i (item 0 to 0, item 5 to 10),
  // while transparency item and level are the same number.
  EXPECT_EQ(v.styleItem, 5);
  EXPECT_EQ(v.transparencyItem, 5);
  EXPECT_EQ(v.ringFile, current.ringFile);

  // The default ring box is ticked only when ringFile is exactly the built-in clock.wav path. A
  // path that merely starts the same way does not count.
  current.ringFile = (dir / "file" / "clock.wav.bak").string();
  current.useDefaultBrowser = "ture";
  v = f.open();
  EXPECT_FALSE(v.defaultRing);
  EXPECT_TRUE(v.defaultBrowser);
}

TEST_F(SettingsFormTest, PreviewIsTakenBackOnCloseUnlessSaved) {
  SettingsForm f = form();
  f.open();
  f.selectStyle(5);
  f.selectTransparency(5);
  // A preview changes the live values at once: item 5 becomes style 10, and transparency 5 stays
  // 5.
  EXPECT_EQ(current.styleIndex, 10);
  EXPECT_EQ(current.transparencyLevel, 5);
  f.close();
  EXPECT_EQ(current.styleIndex, 4);
  EXPECT_EQ(current.transparencyLevel, 1);
  // Each hook was called once for the preview and once for the take-back, in that order. Nothing
  // was written.
  EXPECT_THAT(styles, ElementsAre(10, 4));
  EXPECT_THAT(steps, ElementsAre(5, 1));
  EXPECT_FALSE(std::filesystem::exists(dir / "config.ini"));

  styles.clear();
  steps.clear();
  SettingsFormValues v = f.open();
  f.selectStyle(0);
  f.selectTransparency(3);
  ASSERT_TRUE(f.save(v));
  f.close();
  // After a successful save, close does not call the hooks again, so each list holds only the
  // previewed value.
  EXPECT_THAT(styles, ElementsAre(0));
  EXPECT_THAT(steps, ElementsAre(3));
  EXPECT_EQ(current.styleIndex, 0);
  EXPECT_EQ(ini.readSetting("style", "style"), "0");
  EXPECT_EQ(ini.readSetting("toum", "toum"), "3");
}

TEST_F(SettingsFormTest, SaveWritesEveryKeyInTheWindowsOrder) {
  const std::string bell = sound("bell.ogg", "OggS\0\x02");
  SettingsForm f = form();
  SettingsFormValues v = f.open();
  v.defaultRing = false;
  v.ringFile = bell;
  v.browserPath = "/opt/browser";
  v.playMusic = false;
  v.autorun = false;
  v.memoTab = false;
  f.selectTransparency(5);
  ASSERT_TRUE(f.save(v));

  // Save writes all nine sections even for untouched values, in this order, starting from a
  // config.ini that does not exist.
  EXPECT_THAT(sectionOrder(test::readFile(dir / "config.ini")),
              ElementsAre("inte", "sans", "sound", "autorun", "beiwanglu", "sousuo", "style", "toum", "clock"));
  const std::pair<const char*, const char*> expected[] = {
      {"ine", "false"},       {"inein", "/opt/browser"}, {"sans", "false"}, {"sound", "false"}, {"autorun", "false"},
      {"beiwanglu", "false"}, {"sousuo", "ture"},        {"style", "4"},    {"toum", "5"}};
  for (const auto& [key, value] : expected) {
    // Every key lives in a section of its own name, except ine and inein, which share the section
    // inte.
    const std::string section = std::string(key) == "ine" || std::string(key) == "inein" ? "inte" : key;
    EXPECT_EQ(ini.readSetting(section, key), value) << key;
  }
  EXPECT_EQ(ini.readSetting("clock", "clock"), bell);
  EXPECT_EQ(current.browserPath, "/opt/browser");
  EXPECT_EQ(current.useDefaultBrowser, "false");
  EXPECT_EQ(current.ringFile, bell);
  EXPECT_FALSE(current.playMusic);
  EXPECT_FALSE(current.autorunEnabled);
  EXPECT_THAT(autostart, ElementsAre(false));
  // Tab 1 follows the memo box and tab 2 the search box. Both hooks are called on save, even for
  // the untouched search tab.
  EXPECT_THAT(tabs, ElementsAre(std::pair{1, false}, std::pair{2, true}));
  EXPECT_THAT(ui.messages(), IsEmpty());
}

TEST_F(SettingsFormTest, DefaultBoxesKeepTheBrowserAndRingTheBuiltInSound) {
  SettingsForm f = form();
  SettingsFormValues v = f.open();
  v.defaultBrowser = true;
  v.browserPath = "typed but unused";
  v.defaultRing = true;
  v.ringFile = "/somewhere/else.wav";  // the ticked box wins, now and after a restart
  ASSERT_TRUE(f.save(v));
  // With the default browser box ticked, the typed path is dropped from the file and inein is
  // stored empty. The path held in the run is kept.
  EXPECT_EQ(ini.readSetting("inte", "ine"), "ture");
  EXPECT_EQ(ini.readSetting("inte", "inein"), "");
  EXPECT_EQ(current.browserPath, "/usr/bin/firefox");
  EXPECT_EQ(current.useDefaultBrowser, "ture");
  EXPECT_EQ(ini.readSetting("sans", "sans"), "ture");
  // With the default ring box ticked, the built-in clock.wav under the run folder's file directory
  // is stored, whatever the ring field holds.
  EXPECT_EQ(ini.readSetting("clock", "clock"), (dir / "file" / "clock.wav").string());
  EXPECT_EQ(current.ringFile, (dir / "file" / "clock.wav").string());
}

TEST_F(SettingsFormTest, RefusedRingOrFailedWriteKeepsTheWindowAndTheRunUnchanged) {
  SettingsForm f = form();
  SettingsFormValues v = f.open();
  f.selectStyle(1);
  v.defaultRing = false;
  v.ringFile = (dir / "missing.wav").string();
  v.playMusic = false;
  // A refused ring stops save before anything is written or applied. The unticked play-music box
  // never reaches current, and the preview stays a preview.
  EXPECT_FALSE(f.save(v));
  EXPECT_THAT(ui.messages(), ElementsAre("铃声文件不存在：" + v.ringFile));
  EXPECT_FALSE(std::filesystem::exists(dir / "config.ini"));
  EXPECT_TRUE(current.playMusic);
  f.close();
  EXPECT_EQ(current.styleIndex, 4);

  // config.ini in a folder that is gone: nothing can be written.
  IniFile unwritable(dir / "gone" / "config.ini");
  SettingsForm broken(current, unwritable, ui, dir.path(), hooks);
  v = broken.open();
  broken.selectStyle(5);
  v.playMusic = false;
  v.autorun = false;
  // A write failure also skips every hook. The message is the last one shown, because ui already
  // holds the ring message from above.
  EXPECT_FALSE(broken.save(v));
  EXPECT_EQ(ui.messages().back(), kSaveFailedMessage);
  EXPECT_TRUE(current.playMusic);
  EXPECT_TRUE(current.autorunEnabled);
  EXPECT_THAT(autostart, IsEmpty());
  EXPECT_THAT(tabs, IsEmpty());
  // The preview is still only a preview: closing takes it back.
  broken.close();
  EXPECT_EQ(current.styleIndex, 4);
}

TEST_F(SettingsFormTest, FailedAutostartEntryIsReportedAndTheKeyFollowsTheBox) {
  autostartWorks = false;
  SettingsForm f = form();
  SettingsFormValues v = f.open();
  v.autorun = true;
  // A failed autostart entry still counts as a successful save. The stored key and the live value
  // follow the box, and only a message reports the failure.
  EXPECT_TRUE(f.save(v));
  EXPECT_THAT(ui.messages(), ElementsAre("无法写入自启动项，本程序不会随系统启动。"));
  EXPECT_EQ(ini.readSetting("autorun", "autorun"), "ture");
  EXPECT_TRUE(current.autorunEnabled);
}

}  // namespace
}  // namespace lz
