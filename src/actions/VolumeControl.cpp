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
  if (!m_mixer.attached() || m_maximum <= 0) return std::nullopt;
  if (change == MixerChange::Mute && m_mixer.muted()) return "当前音量：静音！";
  return percentText();
}

std::string VolumeControl::percentText() const {
  const double percent = static_cast<double>(m_levels.left) / static_cast<double>(m_maximum) * 100.0;
  return "当前音量：" + std::to_string(static_cast<long long>(roundHalfAwayFromZero(percent, 0))) + "%";
}

}  // namespace lz

namespace lz {

void VolumeKeys::follow(bool attached) {
  if (attached == m_held) return;
  if (attached) {
    constexpr int kArrows[] = {38, 40, 39, 37};  // Up, Down, Right, Left
    for (std::size_t i = 0; i < m_ids.size(); ++i) m_ids[i] = m_hotkeys.registerHotkey(kModControl, kArrows[i]);
  } else {
    for (int& id : m_ids) {
      if (id != 0) m_hotkeys.unregisterHotkey(id);
      id = 0;
    }
  }
  m_held = attached;
}

}  // namespace lz
