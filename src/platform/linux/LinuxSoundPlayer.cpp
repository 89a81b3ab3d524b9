#include "platform/linux/LinuxSoundPlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace lz {

LinuxSoundPlayer::LinuxSoundPlayer() = default;

LinuxSoundPlayer::~LinuxSoundPlayer() {
  // The player refers to the output; it goes first.
  m_player.reset();
  m_output.reset();
}

void LinuxSoundPlayer::playOnce(const std::string& file) {
  QFileInfo info(QString::fromStdString(file));
  if (!info.isFile() || QMediaDevices::audioOutputs().isEmpty()) return;
  if (!m_player) {
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
  }
  m_player->stop();
  m_player->setLoops(1);
  m_player->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  m_player->play();
}

void LinuxSoundPlayer::stop() {
  if (m_player) m_player->stop();
}

}  // namespace lz
