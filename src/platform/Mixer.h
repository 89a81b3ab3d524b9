#pragma once

#include <functional>

namespace lz {

enum class MixerChange { Volume, Mute };

struct ChannelLevels {
  long left = 0;
  long right = 0;
  auto operator<=>(const ChannelLevels&) const = default;
};

// The speakers' master volume. Levels run from 0 to maximum(); a device with one channel
// reports it as both. An unattached mixer (no sound device) reads 0 and ignores changes.
class Mixer {
 public:
  virtual ~Mixer() = default;
  virtual bool attached() const = 0;
  virtual long maximum() const = 0;
  virtual ChannelLevels levels() const = 0;
  virtual void setLevels(ChannelLevels levels) = 0;
  virtual bool muted() const = 0;
  virtual void setMuted(bool muted) = 0;
  // Called on the event loop whenever the volume or the muting changes, whoever changed it.
  virtual void setChangeHandler(std::function<void(MixerChange)> handler) = 0;
  // Called on the event loop when the mixer attaches to a device (one plugged in later) or
  // loses it (one unplugged), with the new state of attached().
  virtual void setAttachmentHandler(std::function<void(bool attached)> handler) = 0;
};

}  // namespace lz
