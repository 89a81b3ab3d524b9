#pragma once

#include <QObject>
#include <QPoint>
#include <memory>

#include "actions/VolumeControl.h"

class QWidget;

namespace lz {

struct AppState;
struct Platform;

// Ctrl+arrow volume keys and the balloon near the lower right corner of the screen. The main
// window registers the four hotkeys (ids in AppState::volumeHotkeyIds) and passes every
// hotkey it receives to handleHotkey().
class VolumeController : public QObject {
  Q_OBJECT
 public:
  VolumeController(QWidget& mainWindow, Platform& platform, const AppState& state);
  ~VolumeController() override;

  // True when `hotkeyId` is one of the volume keys (handled, or ignored without a device).
  bool handleHotkey(int hotkeyId);

 signals:
  void balloonShown(QPoint screenPoint, const QString& text);

 private:
  void showBalloon(MixerChange change);

  const AppState& m_state;
  Mixer* m_mixer = nullptr;          // the platform's, which outlives this controller
  std::unique_ptr<Mixer> m_noMixer;  // stands in when the platform has none
  VolumeControl m_control;
};

}  // namespace lz
