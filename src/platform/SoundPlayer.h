#pragma once

#include <string>

namespace lz {

// Plays one sound file at a time, asynchronously: no call waits for the sound device, which
// may hang (a sound server that does not answer). A missing or unplayable file, or a machine
// without an output device, plays nothing and reports nothing.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Starts playing `file` once (no loop), replacing whatever plays.
  virtual void playOnce(const std::string& file) = 0;
  virtual void stop() = 0;
};

}  // namespace lz
