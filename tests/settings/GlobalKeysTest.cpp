#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/Hotkeys.h"
#include "settings/GlobalKeys.h"
#include "settings/IniFile.h"

namespace lz {
namespace {

using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

KeyChord key(GlobalKeyTable keys, GlobalKeyAction action) {
  return keys[static_cast<std::size_t>(action)];
}

TEST(GlobalKeys, DefaultsAreTheKeysThePanelAlwaysHad) {
  std::vector<std::string> texts;
  for (const KeyChord& chord : defaultGlobalKeys()) texts.push_back(formatKeyChord(chord));
  EXPECT_THAT(texts, ElementsAre("Shift+K", "F1", "F2", "F3", "F4", "Ctrl+Up", "Ctrl+Down", "Ctrl+Right", "Ctrl+Left"));
  EXPECT_EQ(key(defaultGlobalKeys(), GlobalKeyAction::ShowWindow), (KeyChord{kModShift, 75}));
  EXPECT_EQ(key(defaultGlobalKeys(), GlobalKeyAction::Mute), (KeyChord{kModControl, 37}));
}

TEST(GlobalKeys, TextRoundTripsAndRejectsNonsense) {
  const std::pair<const char*, KeyChord> parsed[] = {
      {"Shift+K", {kModShift, 'K'}},
      {"ctrl+alt+f12", {kModControl | kModAlt, 123}},
      {"Alt+Ctrl+Left", {kModControl | kModAlt, 37}},
      {"Ctrl+Shift+7", {kModControl | kModShift, '7'}},
      {"Alt+Space", {kModAlt, 32}},
      {"none", {}},
  };
  for (const auto& [text, chord] : parsed) {
    EXPECT_EQ(parseKeyChord(text), chord) << text;
    EXPECT_EQ(parseKeyChord(formatKeyChord(chord)), chord) << text;
  }
  EXPECT_EQ(formatKeyChord({kModAlt | kModControl, 37}), "Ctrl+Alt+Left");
  for (const char* bad : {"", "Ctrl+", "Hyper+K", "Ctrl+Ctrl+K", "F13", "Ctrl+Enter", "KK", "+K"})
    EXPECT_EQ(parseKeyChord(bad), std::nullopt) << bad;
}

TEST(GlobalKeys, KeysThatWouldSwallowTypingAreRefused) {
  EXPECT_EQ(keyChordProblem({0, 'K'}).has_value(), true);
  EXPECT_EQ(keyChordProblem({0, 37}).has_value(), true);
  EXPECT_EQ(keyChordProblem({0, 32}).has_value(), true);
  EXPECT_EQ(keyChordProblem({0, 13}).has_value(), true);  // the panel cannot grab Return
  EXPECT_EQ(keyChordProblem({0, 115}), std::nullopt);
  EXPECT_EQ(keyChordProblem({kModShift, 'K'}), std::nullopt);
  EXPECT_EQ(keyChordProblem({kModControl | kModAlt, 'K'}), std::nullopt);
  EXPECT_EQ(keyChordProblem({}), std::nullopt);
}

TEST(GlobalKeys, StoredInRejianAndMissingOrBrokenEntriesKeepTheirDefault) {
  TempDir dir;
  IniFile ini(dir / "config.ini");
  EXPECT_EQ(readGlobalKeys(ini), defaultGlobalKeys());

  GlobalKeyTable keys = defaultGlobalKeys();
  keys[static_cast<std::size_t>(GlobalKeyAction::ShowWindow)] = {};
  keys[static_cast<std::size_t>(GlobalKeyAction::VolumeUp)] = {kModControl | kModAlt, 38};
  ASSERT_TRUE(writeGlobalKeys(ini, keys));
  EXPECT_EQ(ini.readSetting("rejian", "xianshi"), "none");
  EXPECT_EQ(ini.readSetting("rejian", "yinliangjia"), "Ctrl+Alt+Up");
  EXPECT_EQ(readGlobalKeys(ini), keys);

  ASSERT_TRUE(ini.writeSetting("rejian", "jietu", "Ctrl+Banana"));
  ASSERT_TRUE(ini.writeSetting("rejian", "shizi", ""));
  const GlobalKeyTable read = readGlobalKeys(ini);
  EXPECT_EQ(key(read, GlobalKeyAction::Screenshot), (KeyChord{0, 113}));
  EXPECT_EQ(key(read, GlobalKeyAction::Ocr), (KeyChord{0, 114}));
}

TEST(GlobalKeys, ConflictsNameBothActionsAndIgnoreSwitchedOffKeys) {
  GlobalKeyTable keys = defaultGlobalKeys();
  EXPECT_THAT(findKeyConflicts(keys), IsEmpty());
  EXPECT_EQ(describeKeyConflicts(keys), "");
  keys[static_cast<std::size_t>(GlobalKeyAction::Everything)] = {0, 112};
  keys[static_cast<std::size_t>(GlobalKeyAction::ShowWindow)] = {};
  keys[static_cast<std::size_t>(GlobalKeyAction::Mute)] = {};
  EXPECT_THAT(findKeyConflicts(keys),
              ElementsAre(std::pair{GlobalKeyAction::ToggleWindow, GlobalKeyAction::Everything}));
  EXPECT_EQ(describeKeyConflicts(keys), "F1 同时用于“快速显示/隐藏主界面”和“打开搜索”。");
}

}  // namespace
}  // namespace lz
