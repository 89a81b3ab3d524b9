#pragma once

#include <memory>
#include <string>

#include "platform/SoundPlayer.h"

namespace lz {

class SoundOutput;

// Plays sounds through the sound module (Qt Multimedia), loaded on the first sound that has
// a file to play. Without the module, or without an audio output, nothing is played, quietly.
class LinuxSoundPlayer final : public SoundPlayer {
 public:
  LinuxSoundPlayer();
  ~LinuxSoundPlayer() override;

  void playOnce(const std::string& file) override;
  void stop() override;

  // Where the module is looked for: beside the executable, then where the build made it.
  static std::string moduleBesideExecutable();
  static std::string moduleInBuildTree();

 private:
  bool loadModule();

  bool m_loadTried = false;
  std::unique_ptr<SoundOutput> m_output;
};

}  // namespace lz
