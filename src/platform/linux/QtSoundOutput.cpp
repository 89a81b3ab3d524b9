// The sound module: Qt Multimedia playback, loaded by LinuxSoundPlayer on the first sound.
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QString>
#include <QUrl>
#include <memory>

#include "platform/linux/SoundModule.h"

namespace {

// The player is made on the first ring, and only when the machine has an audio output, so a
// silent machine never starts a media backend.
class QtSoundOutput final : public lz::SoundOutput {
 public:
  ~QtSoundOutput() override {
    // The player refers to the output; it goes first.
    m_player.reset();
    m_output.reset();
  }

  void playOnce(const std::string& absolutePath) override {
    if (QMediaDevices::audioOutputs().isEmpty()) return;
    if (!m_player) {
      m_output = std::make_unique<QAudioOutput>();
      m_player = std::make_unique<QMediaPlayer>();
      m_player->setAudioOutput(m_output.get());
    }
    m_player->stop();
    m_player->setLoops(1);
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(absolutePath)));
    m_player->play();
  }

  void stop() override {
    if (m_player) m_player->stop();
  }

 private:
  std::unique_ptr<QAudioOutput> m_output;
  std::unique_ptr<QMediaPlayer> m_player;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) lz::SoundOutput* lzCreateSoundOutput() {
  return new QtSoundOutput();
}
