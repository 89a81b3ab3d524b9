/*
 * Tests loadStartupSettings, loadSavedGeometry and saveGeometry against an IniFile in a temporary
 * directory. loadFrom converts the given INI text from UTF-8 to GB18030 and writes it, or writes
 * no file when the text is empty. It then loads with a fixed run directory, so the default ring
 * path is predictable. Each test checks which stored texts one key accepts and what it falls back
 * to otherwise.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestFiles.h"
#include "platform/TextCodec.h"
#include "settings/IniFile.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

using test::TempDir;

// The default ring file is built from this directory as file/clock.wav.
const std::filesystem::path kRunDir = "/opt/lanzhou";

// The settings are loaded before dir is destroyed at return, and they are returned by value.
LoadedSettings loadFrom(const std::string& fileText) {
  TempDir dir;
  if (!fileText.empty()) test::writeFile(dir / "config.ini", utf8ToGb18030(fileText));
  return loadStartupSettings(IniFile(dir / "config.ini"), kRunDir);
}

TEST(StartupSettings, NoFileGivesTheDefaults) {
  LoadedSettings s = loadFrom("");
  EXPECT_EQ(s.styleIndex, 4);
  EXPECT_EQ(s.transparencyLevel, 0);
  EXPECT_FALSE(s.applyTransparency);
  EXPECT_TRUE(s.playMusic);
  EXPECT_TRUE(s.autorunEnabled);
  EXPECT_TRUE(s.builtInRing);
  EXPECT_EQ(s.ringFile, "/opt/lanzhou/file/clock.wav");
  EXPECT_EQ(s.avatarImagePath, "");
  EXPECT_EQ(s.useDefaultBrowser, "");
  EXPECT_EQ(s.browserPath, "");
}

TEST(StartupSettings, StyleAcceptsOnlyTheSixStyleNumbers) {
  // Only the exact texts 0, 2, 4, 6, 8 and 10 are kept. Odd numbers, a leading zero, a sign,
  // trailing letters, values over 10 and empty text all fall back to 4.
  const std::pair<const char*, int> cases[] = {{"0", 0},   {"2", 2},   {"4", 4},   {"6", 6},  {"8", 8},
                                               {"10", 10}, {"5", 4},   {"abc", 4}, {"06", 4}, {"-2", 4},
                                               {"12", 4},  {"10x", 4}, {"", 4}};
  for (const auto& [stored, expected] : cases)
    EXPECT_EQ(loadFrom(std::string("[style]\r\nstyle=") + stored + "\r\n").styleIndex, expected) << stored;
}

TEST(StartupSettings, TransparencyAppliesOnlyForAValidStep) {
  struct Case {
    const char* stored;
    int level;
    bool applied;
  };
  // Steps 0 to 5 set the level and apply it. Anything else, including "05", leaves level 0 and
  // does not apply it.
  const Case cases[] = {{"0", 0, true},   {"3", 3, true},   {"5", 5, true},    {"6", 0, false},
                        {"-1", 0, false}, {"05", 0, false}, {"abc", 0, false}, {"", 0, false}};
  for (const Case& c : cases) {
    LoadedSettings s = loadFrom(std::string("[toum]\r\ntoum=") + c.stored + "\r\n");
    EXPECT_EQ(s.transparencyLevel, c.level) << c.stored;
    EXPECT_EQ(s.applyTransparency, c.applied) << c.stored;
  }
}

TEST(StartupSettings, OnlyTheExactTextFalseSwitchesAFlagOff) {
  using Flag = std::function<bool(const LoadedSettings&)>;
  const std::pair<const char*, Flag> keys[] = {
      {"sound", [](const LoadedSettings& s) { return s.playMusic; }},
      {"autorun", [](const LoadedSettings& s) { return s.autorunEnabled; }},
      {"sans", [](const LoadedSettings& s) { return s.builtInRing; }},
  };
  // The match is exact and case-sensitive: "FALSE" and "0" keep the flag on, and "ture" counts as
  // on like any other text.
  const std::pair<const char*, bool> values[] = {{"false", false}, {"ture", true}, {"true", true},
                                                 {"FALSE", true},  {"0", true},    {"", true}};
  for (const auto& [key, flag] : keys)
    for (const auto& [stored, expected] : values)
      EXPECT_EQ(flag(loadFrom("[" + std::string(key) + "]\r\n" + key + "=" + stored + "\r\n")), expected)
          << key << "=" << stored;
}

TEST(StartupSettings, RingFileFollowsSans) {
  const std::string clock = "[clock]\r\nclock=/home/u/ring.mid\r\n";
  // The stored clock path is used only when sans is "false". Otherwise the run-directory default
  // is used. With sans=false and no clock key, the result is empty.
  EXPECT_EQ(loadFrom(clock + "[sans]\r\nsans=false\r\n").ringFile, "/home/u/ring.mid");
  EXPECT_EQ(loadFrom(clock + "[sans]\r\nsans=ture\r\n").ringFile, "/opt/lanzhou/file/clock.wav");
  EXPECT_EQ(loadFrom(clock).ringFile, "/opt/lanzhou/file/clock.wav");
  EXPECT_EQ(loadFrom("[sans]\r\nsans=false\r\n").ringFile, "");
}

TEST(StartupSettings, TextsAreKeptAsStored) {
  // The text goes through the GB18030 round trip, and the Chinese paths must come back unchanged.
  LoadedSettings s = loadFrom(
      "[inte]\r\nine=true\r\ninein=/usr/bin/浏览器\r\n[image]\r\nimage=/home/u/头像.png\r\n"
      "[style]\r\nstyle=8\r\n[toum]\r\ntoum=2\r\n[sound]\r\nsound=false\r\n[autorun]\r\nautorun=false\r\n");
  EXPECT_EQ(s.useDefaultBrowser, "true");  // not "ture": the browser program is used
  EXPECT_EQ(s.browserPath, "/usr/bin/浏览器");
  EXPECT_EQ(s.avatarImagePath, "/home/u/头像.png");
  EXPECT_EQ(s.styleIndex, 8);
  EXPECT_EQ(s.transparencyLevel, 2);
  EXPECT_FALSE(s.playMusic);
  EXPECT_FALSE(s.autorunEnabled);
}

TEST(StartupSettings, GeometryKeysAreOptionalAndConvertLikeTextToInteger) {
  TempDir dir;
  // This file is written without conversion. Conversion takes a leading integer: "-120" gives
  // -120, "abc" gives 0, " 500px " gives 500. An empty value is treated like an absent key.
  test::writeFile(dir / "config.ini", "[size]\r\nleft=-120\r\ntop=abc\r\nwidth= 500px \r\nheight=\r\n");
  SavedGeometry g = loadSavedGeometry(IniFile(dir / "config.ini"));
  EXPECT_EQ(g.left, -120);
  EXPECT_EQ(g.top, 0);
  EXPECT_EQ(g.width, 500);
  EXPECT_EQ(g.height, std::nullopt);
  // A missing file leaves every geometry value unset.
  EXPECT_EQ(loadSavedGeometry(IniFile(dir / "none.ini")).left, std::nullopt);
}

TEST(StartupSettings, SavedTopNeverGoesAboveTheScreen) {
  // Pairs are (saved top, loaded top). A top below 8 is stored as 8, so 3 and -200 both become 8,
  // while 8 and 9 are kept.
  const std::pair<int, int> tops[] = {{3, 8}, {-200, 8}, {8, 8}, {9, 9}};
  for (const auto& [top, stored] : tops) {
    TempDir dir;
    IniFile ini(dir / "config.ini");
    // Each case saves into a new file in its own directory, so no earlier case can leak into the
    // load.
    ASSERT_TRUE(saveGeometry(ini, -30, top, 441, 454));
    SavedGeometry g = loadSavedGeometry(ini);
    EXPECT_EQ(g.top, stored) << top;
    EXPECT_EQ(g.left, -30);
    EXPECT_EQ(g.width, 441);
    EXPECT_EQ(g.height, 454);
  }
}

}  // namespace
}  // namespace lz
