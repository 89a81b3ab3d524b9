#pragma once

#include <memory>
#include <string>

#include "platform/SoundPlayer.h"

namespace lz {

// Plays sound files (WAV decoded here; Ogg, FLAC and MP3 through libsndfile, loaded when one
// is first played) through ALSA's default device (which a desktop with a sound server routes to
// that server) on a worker thread of its own. Nothing here waits for the device: opening
// it, which can hang when a sound server does not answer, happens on the worker; the caller
// goes on at once. A device that has not opened within the opening time-out is given up for
// that sound (it would come too late), and while one attempt still hangs in opening no other
// is started, so a dead server costs one thread, not one per ring. Without a device, or with
// a file that is no usable sound, nothing is played, quietly.
class LinuxSoundPlayer final : public SoundPlayer {
 public:
  // `device`: the ALSA device name.
  explicit LinuxSoundPlayer(std::string device = "default", int openTimeoutMs = 3000);
  ~LinuxSoundPlayer() override;

  void playOnce(const std::string& file) override;
  void stop() override;

  struct Playback;

 private:
  std::string m_device;
  int m_openTimeoutMs;
  std::shared_ptr<Playback> m_current;
};

}  // namespace lz
