#pragma once

#include <vector>

#include "platform/Mixer.h"

namespace lz {

// A mixer whose device state the test sets; every change made through it is recorded.
class FakeMixer : public Mixer {
 public:
  bool isAttached = true;
  long max = 65535;
  ChannelLevels current;
  bool isMuted = false;
  std::vector<ChannelLevels> levelWrites;
  std::vector<bool> muteWrites;
  std::function<void(MixerChange)> handler;
  std::function<void(bool)> attachmentHandler;

  bool attached() const override { return isAttached; }
  long maximum() const override { return isAttached ? max : 0; }
  ChannelLevels levels() const override { return isAttached ? current : ChannelLevels{}; }
  void setLevels(ChannelLevels levels) override {
    if (!isAttached) return;
    current = levels;
    levelWrites.push_back(levels);
  }
  bool muted() const override { return isAttached && isMuted; }
  void setMuted(bool muted) override {
    if (!isAttached) return;
    isMuted = muted;
    muteWrites.push_back(muted);
  }
  void setChangeHandler(std::function<void(MixerChange)> h) override { handler = std::move(h); }
  void setAttachmentHandler(std::function<void(bool)> h) override { attachmentHandler = std::move(h); }

  // Simulates a device plugged in or unplugged.
  void setAttached(bool attached) {
    isAttached = attached;
    if (attachmentHandler) attachmentHandler(attached);
  }
  // Simulates the device announcing a change.
  void announce(MixerChange change) {
    if (handler) handler(change);
  }
};

}  // namespace lz
