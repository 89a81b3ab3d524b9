/*
 * Tests VolumeControl's step size, clamping, mute handling, balloon text and hotkey-to-key
 * mapping, and VolumeKeys, which takes the four global shortcuts only while a mixer is attached
 * and gives them back when it goes. FakeMixer records every level and mute write and FakeHotkeys
 * records registrations, releases and keys held by other programs, so each test checks exactly
 * what reached them. PrintTo lets gtest show ChannelLevels as left/right in failure messages.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/VolumeControl.h"
#include "platform/fake/FakeHotkeys.h"
#include "platform/fake/FakeMixer.h"

namespace lz {

// Found by argument-dependent lookup because it lives in the same namespace as ChannelLevels.
void PrintTo(const ChannelLevels& levels, std::ostream* out) {
  *out << levels.left << "/" << levels.right;
}

namespace {

using ::testing::ElementsAre;
using Key = VolumeControl::Key;

TEST(VolumeControl, StepsAreAHundredthOfTheRangeTruncated) {
  FakeMixer mixer;
  VolumeControl volume(mixer);
  // The default range moves by 655 per press, a hundredth of 65535 truncated.
  for (int i = 0; i < 4; ++i) volume.press(Key::Up);
  EXPECT_THAT(mixer.levelWrites, ElementsAre(ChannelLevels{655, 655}, ChannelLevels{1310, 1310},
                                             ChannelLevels{1965, 1965}, ChannelLevels{2620, 2620}));
  volume.press(Key::Down);
  EXPECT_EQ(mixer.current, (ChannelLevels{1965, 1965})) << "down retraces the step up";
}

TEST(VolumeControl, EveryRangeMovesByAtLeastOneUnitAlikeUpAndDown) {
  struct Case {
    long maximum;
    long start;
    long step;
  };
  const Case cases[] = {
      {87, 40, 1},         {87, 0, 1},      {100, 50, 1}, {100, 99, 1},
      {65536, 30000, 655}, {65535, 0, 655}, {150, 75, 1}, {1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maximum);
    // The step is a hundredth of the range with a floor of one unit: 87, 100 and 150 all give 1,
    // and 65536 gives 655.
    EXPECT_EQ(VolumeControl::stepOf(c.maximum), c.step);
    FakeMixer mixer;
    mixer.max = c.maximum;
    mixer.current = {c.start, c.start};
    VolumeControl volume(mixer);
    volume.press(Key::Up);
    EXPECT_EQ(mixer.current, (ChannelLevels{c.start + c.step, c.start + c.step}));
    volume.press(Key::Down);
    EXPECT_EQ(mixer.current, (ChannelLevels{c.start, c.start}));
    volume.press(Key::Down);
    // Stepping down from 0 stays at 0 instead of going negative.
    const long down = std::max(0L, c.start - c.step);
    EXPECT_EQ(mixer.current, (ChannelLevels{down, down}));
  }
  // From the bottom to the top of a small range takes as many presses as it has units.
  FakeMixer mixer;
  mixer.max = 87;
  VolumeControl volume(mixer);
  for (int i = 0; i < 87; ++i) volume.press(Key::Up);
  EXPECT_EQ(mixer.current, (ChannelLevels{87, 87}));
  volume.press(Key::Up);
  // A press at the top leaves the level at the maximum.
  EXPECT_EQ(mixer.current, (ChannelLevels{87, 87}));
}

TEST(VolumeControl, BothChannelsArePinnedWhenEitherLeavesTheRange) {
  struct Case {
    ChannelLevels start;
    Key key;
    ChannelLevels expected;
  };
  // When either channel would leave the range both are set to the limit: 65000 plus 655 passes
  // 65535, and 100 minus 655 is below 0; otherwise each channel moves by the same step and keeps
  // its difference.
  const Case cases[] = {
      {{65000, 65000}, Key::Up, {65535, 65535}}, {{300, 300}, Key::Down, {0, 0}},
      {{1000, 65000}, Key::Up, {65535, 65535}},  {{100, 5000}, Key::Down, {0, 0}},
      {{1000, 2000}, Key::Up, {1655, 2655}},     {{1000, 2000}, Key::Down, {345, 1345}},
  };
  for (const auto& c : cases) {
    FakeMixer mixer;
    mixer.current = c.start;
    VolumeControl volume(mixer);
    volume.press(c.key);
    EXPECT_EQ(mixer.current, c.expected) << c.start.left << "/" << c.start.right;
  }
}

TEST(VolumeControl, MuteKeysOnlyChangeWhatNeedsChanging) {
  FakeMixer mixer;
  VolumeControl volume(mixer);
  volume.press(Key::Unmute);  // not muted: nothing
  volume.press(Key::Mute);
  volume.press(Key::Mute);  // already muted: nothing
  volume.press(Key::Unmute);
  // Only the two presses that change the state reach the mixer.
  EXPECT_THAT(mixer.muteWrites, ElementsAre(true, false));
}

TEST(VolumeControl, BalloonShowsTheProgramsOwnPercentageOrMuting) {
  FakeMixer mixer;
  mixer.current = {32768, 32768};
  VolumeControl volume(mixer);
  // 32768 read at construction is 50%; later the stored level is shown even after the mixer
  // changes behind the program.
  EXPECT_EQ(volume.balloonText(MixerChange::Volume), "当前音量：50%");
  mixer.current = {0, 0};  // changed elsewhere: the stored level still speaks
  EXPECT_EQ(volume.balloonText(MixerChange::Volume), "当前音量：50%");
  mixer.isMuted = true;
  // A mute change while muted shows the muted text, but a volume change still shows the
  // percentage.
  EXPECT_EQ(volume.balloonText(MixerChange::Mute), "当前音量：静音！");
  EXPECT_EQ(volume.balloonText(MixerChange::Volume), "当前音量：50%");
  mixer.isMuted = false;
  EXPECT_EQ(volume.balloonText(MixerChange::Mute), "当前音量：50%");
}

TEST(VolumeControl, WithoutADeviceKeysDoNothingAndNoBalloonShows) {
  FakeMixer mixer;
  mixer.isAttached = false;
  VolumeControl volume(mixer);
  for (Key key : {Key::Up, Key::Down, Key::Mute, Key::Unmute}) volume.press(key);
  EXPECT_TRUE(mixer.levelWrites.empty());
  EXPECT_TRUE(mixer.muteWrites.empty());
  // No device means no writes and no balloon text at all.
  EXPECT_FALSE(volume.balloonText(MixerChange::Volume));
}

TEST(VolumeControl, HotkeyIdentifiersMapInRegistrationOrder) {
  const std::array<int, 4> ids{33007, 33008, 0, 33009};
  // Slots map by position to Up, Down, Unmute and Mute; a zero slot never matches, not even the id
  // 0.
  EXPECT_EQ(VolumeControl::keyOf(33007, ids), Key::Up);
  EXPECT_EQ(VolumeControl::keyOf(33008, ids), Key::Down);
  EXPECT_EQ(VolumeControl::keyOf(33009, ids), Key::Mute);
  EXPECT_FALSE(VolumeControl::keyOf(0, ids));  // an unregistered key matches nothing
  EXPECT_FALSE(VolumeControl::keyOf(33001, ids));
}

TEST(VolumeKeys, HeldOnlyWhileAMixerIsAttached) {
  using Held = std::set<std::pair<int, int>>;
  constexpr int kCtrlAlt = kModControl | kModAlt;
  // Ctrl+Alt with key codes 33, 34, 36 and 35; a std::set, so the order of holding does not
  // matter.
  const Held volumeKeys{{kCtrlAlt, 33}, {kCtrlAlt, 34}, {kCtrlAlt, 36}, {kCtrlAlt, 35}};
  FakeHotkeys hotkeys;
  std::array<int, 4> ids{};
  VolumeKeys keys(hotkeys, ids);
  keys.follow(false);
  EXPECT_EQ(hotkeys.held(), Held{}) << "no device: every program keeps its Ctrl+Alt+PgUp …";
  EXPECT_EQ(ids, (std::array<int, 4>{}));

  keys.follow(true);
  EXPECT_EQ(hotkeys.held(), volumeKeys);
  // The ids fill the slots in the order up, down, unmute, mute.
  EXPECT_EQ(ids, (std::array<int, 4>{33001, 33002, 33003, 33004})) << "up, down, unmute, mute";
  keys.follow(true);
  // Following an attached mixer again registers nothing new.
  EXPECT_EQ(hotkeys.registered.size(), 4u) << "taken once";

  keys.follow(false);
  EXPECT_EQ(hotkeys.held(), Held{});
  EXPECT_EQ(ids, (std::array<int, 4>{}));
  EXPECT_FALSE(VolumeControl::keyOf(33001, ids));

  // A key another program holds leaves its slot at zero, and its id is missing from the released
  // list below.
  hotkeys.heldElsewhere = {{kCtrlAlt, 36}};
  keys.follow(true);
  EXPECT_EQ(ids, (std::array<int, 4>{33005, 33006, 0, 33008}));
  keys.follow(false);
  EXPECT_EQ(hotkeys.unregistered, (std::vector<int>{33001, 33002, 33003, 33004, 33005, 33006, 33008}))
      << "a key another program holds is not given back";
}

}  // namespace
}  // namespace lz
