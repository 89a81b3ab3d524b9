/*
 * Tests the global hot-key table: its defaults, converting KeyChord values to and from text, and
 * which chords keyChordProblem refuses. It also covers storing the table in the rejian section of
 * an IniFile, with each action falling back to its default, and finding and describing actions
 * that share a chord. A KeyChord pairs a modifier mask with a key code, and the empty chord stands
 * for a switched-off action, written as "none".
 */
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

// Indexes the table by the action's numeric value.
KeyChord key(GlobalKeyTable keys, GlobalKeyAction action) {
  return keys[static_cast<std::size_t>(action)];
}

// The defaults type nothing, and QQ's Ctrl+Alt+A/O/F/R/S stay QQ's.
TEST(GlobalKeys, DefaultsTypeNothingAndLeaveQqItsKeys) {
  std::vector<std::string> texts;
  for (const KeyChord& chord : defaultGlobalKeys()) {
    texts.push_back(formatKeyChord(chord));
    EXPECT_EQ(keyChordProblem(chord), std::nullopt) << texts.back();
    for (char qq : {'A', 'O', 'F', 'R', 'S'}) EXPECT_NE(chord, (KeyChord{kModControl | kModAlt, qq}));
  }
  EXPECT_THAT(texts, ElementsAre("Ctrl+Alt+K", "F1", "F2", "F3", "F4", "Ctrl+Alt+PgUp", "Ctrl+Alt+PgDown",
                                 "Ctrl+Alt+Home", "Ctrl+Alt+End"));
}

TEST(GlobalKeys, TextRoundTripsAndRejectsNonsense) {
  const std::pair<const char*, KeyChord> parsed[] = {
      {"Shift+K", {kModShift, 'K'}},
      {"ctrl+alt+f12", {kModControl | kModAlt, 123}},
      {"Alt+Ctrl+Left", {kModControl | kModAlt, 37}},
      {"Ctrl+Shift+7", {kModControl | kModShift, '7'}},
      {"Alt+Space", {kModAlt, 32}},
      {"Super+PgUp", {kModSuper, 33}},
      {"win+shift+f13", {kModSuper | kModShift, 124}},
      {"Ctrl+Alt+PageDown", {kModControl | kModAlt, 34}},
      {"none", {}},
  };
  // Each text must parse to its chord and survive format-then-parse, so modifier order and letter
  // case in the text do not matter, and both PgDown and PageDown are read.
  for (const auto& [text, chord] : parsed) {
    EXPECT_EQ(parseKeyChord(text), chord) << text;
    EXPECT_EQ(parseKeyChord(formatKeyChord(chord)), chord) << text;
  }
  // Formatting puts Ctrl before Alt; the mask itself has no order.
  EXPECT_EQ(formatKeyChord({kModAlt | kModControl, 37}), "Ctrl+Alt+Left");
  // Refused are empty text, a leading or trailing "+", an unknown modifier or key name, a repeated
  // modifier, F25, and two characters as a key.
  for (const char* bad : {"", "Ctrl+", "Hyper+K", "Ctrl+Ctrl+K", "Super+Meta+K", "F25", "Ctrl+Banana", "KK", "+K"})
    EXPECT_EQ(parseKeyChord(bad), std::nullopt) << bad;
}

TEST(GlobalKeys, KeysThatTypeOrEditTextAreRefused) {
  // Letters with no modifier or with Shift alone, Left with or without Ctrl, and Ctrl+C all report
  // a problem.
  for (const KeyChord chord : {KeyChord{0, 'K'}, KeyChord{kModShift, 'K'}, KeyChord{0, 37}, KeyChord{kModControl, 37},
                               KeyChord{kModControl, 'C'}, KeyChord{0, 13}, KeyChord{kModShift, 36}})
    EXPECT_TRUE(keyChordProblem(chord).has_value()) << formatKeyChord(chord);
  // The reason names the chord in its formatted text.
  EXPECT_NE(keyChordProblem({kModShift, 'K'})->find("Shift+K"), std::string::npos);
  // The empty chord has no problem, so switched-off actions pass the check.
  for (const KeyChord chord :
       {KeyChord{0, 115}, KeyChord{kModControl | kModAlt, 'K'}, KeyChord{kModSuper, 37}, KeyChord{}})
    EXPECT_EQ(keyChordProblem(chord), std::nullopt) << formatKeyChord(chord);
}

// An older config.ini held Shift+K and Ctrl+arrows: each is refused with a sentence naming it,
// and its action gets its default; a usable stored key stays.
TEST(GlobalKeys, StoredKeysThatTypeTextAreRefusedWithAReason) {
  TempDir dir;
  IniFile ini(dir / "config.ini");
  ASSERT_TRUE(ini.writeSettings("rejian", {{"xianshi", "Shift+K"}, {"jingyin", "Ctrl+Left"}, {"jietu", "Super+J"}}));
  std::vector<std::string> refused;
  // Given a vector, readGlobalKeys adds one sentence per refused entry; each refused action takes
  // its default, while the usable Super+J stays.
  const GlobalKeyTable read = readGlobalKeys(ini, &refused);
  EXPECT_EQ(key(read, GlobalKeyAction::ShowWindow), key(defaultGlobalKeys(), GlobalKeyAction::ShowWindow));
  EXPECT_EQ(key(read, GlobalKeyAction::Mute), key(defaultGlobalKeys(), GlobalKeyAction::Mute));
  EXPECT_EQ(key(read, GlobalKeyAction::Screenshot), (KeyChord{kModSuper, 'J'}));
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0], "Shift+K（显示主界面）会在其它程序里输入或编辑文字，已改用 Ctrl+Alt+K。");
  EXPECT_NE(refused[1].find("Ctrl+Left（静音）"), std::string::npos);
}

TEST(GlobalKeys, StoredInRejianAndMissingOrBrokenEntriesKeepTheirDefault) {
  TempDir dir;
  IniFile ini(dir / "config.ini");
  // A missing file reads as the whole default table.
  EXPECT_EQ(readGlobalKeys(ini), defaultGlobalKeys());

  GlobalKeyTable keys = defaultGlobalKeys();
  // A switched-off action is written as "none" and reads back as switched off, not as missing.
  keys[static_cast<std::size_t>(GlobalKeyAction::ShowWindow)] = {};
  keys[static_cast<std::size_t>(GlobalKeyAction::VolumeUp)] = {kModControl | kModAlt, 38};
  ASSERT_TRUE(writeGlobalKeys(ini, keys));
  EXPECT_EQ(ini.readSetting("rejian", "xianshi"), "none");
  EXPECT_EQ(ini.readSetting("rejian", "yinliangjia"), "Ctrl+Alt+Up");
  EXPECT_EQ(readGlobalKeys(ini), keys);

  // An unparsable text and an empty one both leave their actions at the default.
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
  // F1 is ToggleWindow's default, so moving Everything there makes one pair; ShowWindow and Mute
  // are both switched off, and their two empty chords are not reported as a conflict.
  keys[static_cast<std::size_t>(GlobalKeyAction::Everything)] = {0, 112};
  keys[static_cast<std::size_t>(GlobalKeyAction::ShowWindow)] = {};
  keys[static_cast<std::size_t>(GlobalKeyAction::Mute)] = {};
  EXPECT_THAT(findKeyConflicts(keys),
              ElementsAre(std::pair{GlobalKeyAction::ToggleWindow, GlobalKeyAction::Everything}));
  EXPECT_EQ(describeKeyConflicts(keys), "F1 同时用于“快速显示/隐藏主界面”和“打开搜索”。");
}

}  // namespace
}  // namespace lz
