#pragma once
// The boundary between the program and its sound module (a shared library beside the
// executable that holds the Qt Multimedia player). The program loads the module on the
// first sound, so a run that plays none never maps the media libraries.

#include <string>

namespace lz {

class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Plays the file once from the start; nothing happens when the machine has no audio output.
  virtual void playOnce(const std::string& absolutePath) = 0;
  virtual void stop() = 0;
};

}  // namespace lz

// The module's one exported function; the caller owns the object and deletes it before the
// QApplication ends.
extern "C" lz::SoundOutput* lzCreateSoundOutput();
using LzCreateSoundOutput = lz::SoundOutput* (*)();
inline constexpr const char* kLzCreateSoundOutputSymbol = "lzCreateSoundOutput";
