#include "actions/VolumeController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include "platform/Platform.h"

namespace lz {
namespace {

// How long after a balloon the same text counts as the mixer's echo of it.
constexpr qint64 kEchoMs = 500;

class NoMixer final : public Mixer {
 public:
  bool attached() const override { return false; }
  long maximum() const override { return 0; }
  ChannelLevels levels() const override { return {}; }
  void setLevels(ChannelLevels) override {}
  bool muted() const override { return false; }
  void setMuted(bool) override {}
  void setChangeHandler(std::function<void(MixerChange)>) override {}
  void setAttachmentHandler(std::function<void(bool)>) override {}
};

Mixer& mixerOf(Platform& platform, std::unique_ptr<Mixer>& fallback) {
  if (platform.mixer) return *platform.mixer;
  fallback = std::make_unique<NoMixer>();
  return *fallback;
}

}  // namespace

VolumeController::VolumeController(QWidget& mainWindow, Platform& platform, Hotkeys* hotkeys)
    : QObject(&mainWindow), m_mixer(platform.mixer), m_control(mixerOf(platform, m_noMixer)) {
  if (hotkeys) m_keys.emplace(*hotkeys, m_hotkeyIds);
  if (!m_mixer) return;
  m_mixer->setChangeHandler([this](MixerChange change) { showBalloon(change); });
  m_mixer->setAttachmentHandler([this](bool attached) {
    if (attached) m_control.reload();
    if (m_keys) m_keys->follow(attached);
  });
  if (m_keys) m_keys->follow(m_mixer->attached());
}

VolumeController::~VolumeController() {
  if (!m_mixer) return;
  m_mixer->setChangeHandler({});
  m_mixer->setAttachmentHandler({});
}

bool VolumeController::handleHotkey(int hotkeyId) {
  const auto key = VolumeControl::keyOf(hotkeyId, m_hotkeyIds);
  if (!key) return false;
  m_control.press(*key);
  // The balloon answers every key press itself: a mixer does not always tell its own client
  // of the change it made (ALSA's PulseAudio mixer does not), and a step at either end of
  // the range changes nothing yet is still worth showing.
  showBalloon(*key == VolumeControl::Key::Up || *key == VolumeControl::Key::Down ? MixerChange::Volume
                                                                                 : MixerChange::Mute);
  return true;
}

void VolumeController::showBalloon(MixerChange change) {
  const auto text = m_control.balloonText(change);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!text || !screen) return;
  const QSize size = screen->geometry().size();
  const QPoint point(size.width() - 50, size.height() - 25);
  const QString shown = QString::fromStdString(*text);
  // The mixer's echo of a change just shown for a key press says the same again.
  if (shown == m_lastShown && m_lastShownAt.isValid() && m_lastShownAt.elapsed() < kEchoMs) return;
  m_lastShown = shown;
  m_lastShownAt.start();
  QToolTip::showText(point, shown);
  emit balloonShown(point, shown);
}

}  // namespace lz
