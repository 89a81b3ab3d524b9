#pragma once

#include <memory>

#include "platform/SoundPlayer.h"

class QAudioOutput;
class QMediaPlayer;

namespace lz {

// Qt Multimedia playback. The player is made on the first ring, and only when the machine
// has an audio output, so a silent machine never loads a media backend.
class LinuxSoundPlayer final : public SoundPlayer {
 public:
  LinuxSoundPlayer();
  ~LinuxSoundPlayer() override;

  void playOnce(const std::string& file) override;
  void stop() override;

 private:
  std::unique_ptr<QAudioOutput> m_output;
  std::unique_ptr<QMediaPlayer> m_player;
};

}  // namespace lz
