#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/Mixer.h"
#include "settings/GlobalKeys.h"

namespace lz {

class Hotkeys;

// The volume hotkeys and the balloon text. The levels are read from the mixer once and then
// changed only by the keys, so the balloon shows the program's own idea of the volume.
class VolumeControl {
 public:
  enum class Key { Up, Down, Unmute, Mute };

  explicit VolumeControl(Mixer& mixer);

  // One step of a keypress: a hundredth of the range, never less than one unit of the device,
  // so every range moves, and up and down by the same amount.
  static long stepOf(long maximum);

  // The key of a hotkey identifier, with `ids` in the order up, down, unmute, mute (0 for a key
  // that could not be registered).
  static std::optional<Key> keyOf(int hotkeyId, const std::array<int, 4>& ids);

  void press(Key key);
  // Reads the levels and the range again, for a mixer that has just attached to a device.
  void reload();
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

namespace lz {

// The four volume keys (up, down, unmute, mute: Ctrl+Alt+PgUp, PgDown, Home and End by
// default), held only while the mixer is attached. Without a device they would do nothing here,
// yet take the keys from every other program. Their identifiers are kept in `ids`, 0 while not
// held.
class VolumeKeys {
 public:
  // Up, down, unmute, mute; a switched-off key is not taken.
  using Chords = std::array<KeyChord, 4>;
  static Chords defaultChords();

  VolumeKeys(Hotkeys& hotkeys, std::array<int, 4>& ids) : m_hotkeys(hotkeys), m_ids(ids), m_chords(defaultChords()) {}

  // Other keys: taken at once when the keys are held, else when the mixer attaches. Returns
  // the keys another program holds.
  std::vector<KeyChord> setChords(const Chords& chords);

  // Takes the keys when `attached` and they are not held, gives them back when not attached.
  void follow(bool attached);
  bool held() const { return m_held; }

 private:
  Hotkeys& m_hotkeys;
  std::array<int, 4>& m_ids;
  Chords m_chords;
  bool m_held = false;
};

}  // namespace lz
