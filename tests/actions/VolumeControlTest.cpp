#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "actions/VolumeControl.h"
#include "platform/fake/FakeMixer.h"

namespace lz {

void PrintTo(const ChannelLevels& levels, std::ostream* out) {
  *out << levels.left << "/" << levels.right;
}

namespace {

using ::testing::ElementsAre;
using Key = VolumeControl::Key;

TEST(VolumeControl, StepsAreAHundredthOfTheRangeTruncated) {
  FakeMixer mixer;
  VolumeControl volume(mixer);
  for (int i = 0; i < 4; ++i) volume.press(Key::Up);
  EXPECT_THAT(mixer.levelWrites, ElementsAre(ChannelLevels{655, 655}, ChannelLevels{1310, 1310},
                                             ChannelLevels{1965, 1965}, ChannelLevels{2620, 2620}));
  volume.press(Key::Down);
  EXPECT_EQ(mixer.current, (ChannelLevels{1964, 1964}));
}

TEST(VolumeControl, BothChannelsArePinnedWhenEitherLeavesTheRange) {
  struct Case {
    ChannelLevels start;
    Key key;
    ChannelLevels expected;
  };
  const Case cases[] = {
      {{65000, 65000}, Key::Up, {65535, 65535}}, {{300, 300}, Key::Down, {0, 0}},
      {{1000, 65000}, Key::Up, {65535, 65535}},  {{100, 5000}, Key::Down, {0, 0}},
      {{1000, 2000}, Key::Up, {1655, 2655}},     {{1000, 2000}, Key::Down, {344, 1344}},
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
  EXPECT_THAT(mixer.muteWrites, ElementsAre(true, false));
}

TEST(VolumeControl, BalloonShowsTheProgramsOwnPercentageOrMuting) {
  FakeMixer mixer;
  mixer.current = {32768, 32768};
  VolumeControl volume(mixer);
  EXPECT_EQ(volume.balloonText(MixerChange::Volume), "当前音量：50%");
  mixer.current = {0, 0};  // changed elsewhere: the stored level still speaks
  EXPECT_EQ(volume.balloonText(MixerChange::Volume), "当前音量：50%");
  mixer.isMuted = true;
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
  EXPECT_FALSE(volume.balloonText(MixerChange::Volume));
}

TEST(VolumeControl, HotkeyIdentifiersMapInRegistrationOrder) {
  const std::array<int, 4> ids{33007, 33008, 0, 33009};
  EXPECT_EQ(VolumeControl::keyOf(33007, ids), Key::Up);
  EXPECT_EQ(VolumeControl::keyOf(33008, ids), Key::Down);
  EXPECT_EQ(VolumeControl::keyOf(33009, ids), Key::Mute);
  EXPECT_FALSE(VolumeControl::keyOf(0, ids));  // an unregistered key matches nothing
  EXPECT_FALSE(VolumeControl::keyOf(33001, ids));
}

}  // namespace
}  // namespace lz
