#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/Mixer.h"

namespace lz {

// The volume hotkeys and the balloon text. The levels are read from the mixer once and then
// changed only by the keys, so the balloon shows the program's own idea of the volume.
class VolumeControl {
 public:
  enum class Key { Up, Down, Unmute, Mute };

  explicit VolumeControl(Mixer& mixer);

  // The key of a hotkey identifier, with `ids` in the order Ctrl+Up, Ctrl+Down, Ctrl+Right,
  // Ctrl+Left (0 for a key that could not be registered).
  static std::optional<Key> keyOf(int hotkeyId, const std::array<int, 4>& ids);

  void press(Key key);
  // What the balloon says after a change announced by the mixer; nothing when unattached.
  std::optional<std::string> balloonText(MixerChange change) const;

  ChannelLevels levels() const { return m_levels; }

 private:
  std::string percentText() const;

  Mixer& m_mixer;
  ChannelLevels m_levels;
  long m_maximum = 0;
};

}  // namespace lz
