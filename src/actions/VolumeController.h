#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>
#include <optional>

#include "actions/VolumeControl.h"

class QWidget;

namespace lz {

struct Platform;
class Hotkeys;

// The volume keys (Ctrl+Alt+PgUp/PgDown/Home/End by default) and the balloon near the lower
// right corner of the screen. Given the hotkeys port, it holds the four keys while the mixer
// is attached; the main window passes every hotkey it receives to handleHotkey().
class VolumeController : public QObject {
  Q_OBJECT
 public:
  VolumeController(QWidget& mainWindow, Platform& platform, Hotkeys* hotkeys = nullptr);
  ~VolumeController() override;

  // True when `hotkeyId` is one of the volume keys (handled, or ignored without a device).
  bool handleHotkey(int hotkeyId);
  // The user's choice of volume keys; returns the ones another program holds.
  std::vector<KeyChord> setKeyChords(const VolumeKeys::Chords& chords) {
    return m_keys ? m_keys->setChords(chords) : std::vector<KeyChord>{};
  }
  // Whether the volume keys are taken (only while a sound device is attached).
  bool keysHeld() const { return m_keys && m_keys->held(); }
  // Up, down, unmute, mute as registered; 0 while a key is not held.
  const std::array<int, 4>& hotkeyIds() const { return m_hotkeyIds; }

 signals:
  void balloonShown(QPoint screenPoint, const QString& text);

 private:
  void showBalloon(MixerChange change);

  std::array<int, 4> m_hotkeyIds{};  // up, down, unmute, mute
  Mixer* m_mixer = nullptr;          // the platform's, which outlives this controller
  std::unique_ptr<Mixer> m_noMixer;  // stands in when the platform has none
  VolumeControl m_control;
  std::optional<VolumeKeys> m_keys;  // with a hotkeys port only
  QString m_lastShown;
  QElapsedTimer m_lastShownAt;
};

}  // namespace lz
