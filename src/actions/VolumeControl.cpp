/*
 * VolumeControl caches the mixer's levels and range, moves them one step per key press and writes
 * them back. It formats the balloon from the cached left level. VolumeKeys registers the four
 * chords with Hotkeys and writes their identifiers into an array shared with its owner; keyOf
 * searches that array.
 */
#include "actions/VolumeControl.h"

#include <algorithm>

#include "platform/Hotkeys.h"
#include "platform/TextCodec.h"

namespace lz {

VolumeControl::VolumeControl(Mixer& mixer) : m_mixer(mixer) {
  reload();
}

void VolumeControl::reload() {
  if (!m_mixer.attached()) return;
  m_levels = m_mixer.levels();
  m_maximum = m_mixer.maximum();
}

// A maximum of 65536 steps by 655, and any maximum below 200, including 0, steps by 1.
long VolumeControl::stepOf(long maximum) {
  // A fraction of a unit would be lost to truncation on the way up (a range of 87 never
  // moved) and taken whole on the way down; whole units keep both directions alike.
  return std::max(1L, maximum / 100);
}

std::optional<VolumeControl::Key> VolumeControl::keyOf(int hotkeyId, const std::array<int, 4>& ids) {
  constexpr Key keys[] = {Key::Up, Key::Down, Key::Unmute, Key::Mute};
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] != 0 && ids[i] == hotkeyId) return keys[i];
  return std::nullopt;
}

void VolumeControl::press(Key key) {
  if (!m_mixer.attached()) return;
  const long step = stepOf(m_maximum);
  switch (key) {
    case Key::Up:
      // If either channel passes the end, both are set to it. With a maximum of 100 and a step of
      // 1, levels 100 and 98 both become 100.
      m_levels = {m_levels.left + step, m_levels.right + step};
      if (m_levels.left > m_maximum || m_levels.right > m_maximum) m_levels = {m_maximum, m_maximum};
      m_mixer.setLevels(m_levels);
      break;
    case Key::Down:
      m_levels = {m_levels.left - step, m_levels.right - step};
      if (m_levels.left < 0 || m_levels.right < 0) m_levels = {0, 0};
      m_mixer.setLevels(m_levels);
      break;
    case Key::Unmute:
      if (m_mixer.muted()) m_mixer.setMuted(false);
      break;
    case Key::Mute:
      if (!m_mixer.muted()) m_mixer.setMuted(true);
      break;
  }
}

std::optional<std::string> VolumeControl::balloonText(MixerChange change) const {
  // A range of 0 returns nothing, which also keeps percentText from dividing by zero.
  if (!m_mixer.attached() || m_maximum <= 0) return std::nullopt;
  if (change == MixerChange::Mute && m_mixer.muted()) return "当前音量：静音！";
  return percentText();
}

std::string VolumeControl::percentText() const {
  // Only the left channel counts: a left level of 32768 out of 65536 shows 50%.
  const double percent = static_cast<double>(m_levels.left) / static_cast<double>(m_maximum) * 100.0;
  return "当前音量：" + std::to_string(static_cast<long long>(roundHalfAwayFromZero(percent, 0))) + "%";
}

}  // namespace lz

namespace lz {

VolumeKeys::Chords VolumeKeys::defaultChords() {
  const GlobalKeyTable keys = defaultGlobalKeys();
  return {keys[static_cast<std::size_t>(GlobalKeyAction::VolumeUp)],
          keys[static_cast<std::size_t>(GlobalKeyAction::VolumeDown)],
          keys[static_cast<std::size_t>(GlobalKeyAction::Unmute)],
          keys[static_cast<std::size_t>(GlobalKeyAction::Mute)]};
}

std::vector<KeyChord> VolumeKeys::setChords(const Chords& chords) {
  const bool held = m_held;
  follow(false);
  m_chords = chords;
  follow(held);
  std::vector<KeyChord> taken;
  // A slot left at 0 for a chord that is not switched off is one registerHotkey refused. Nothing
  // is returned when the keys are not held.
  for (std::size_t i = 0; i < m_ids.size(); ++i)
    if (held && m_ids[i] == 0 && !m_chords[i].isOff()) taken.push_back(m_chords[i]);
  return taken;
}

void VolumeKeys::follow(bool attached) {
  // Repeated attach or detach reports change nothing, so keys are never registered twice.
  if (attached == m_held) return;
  if (attached) {
    for (std::size_t i = 0; i < m_ids.size(); ++i)
      m_ids[i] = m_chords[i].isOff() ? 0 : m_hotkeys.registerHotkey(m_chords[i].modifiers, m_chords[i].virtualKey);
  } else {
    for (int& id : m_ids) {
      if (id != 0) m_hotkeys.unregisterHotkey(id);
      id = 0;
    }
  }
  m_held = attached;
}

}  // namespace lz
