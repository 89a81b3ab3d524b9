/*
 * Records the files asked to play and counts stops. playOnce sets playing and every stop clears
 * it; a stop is counted even when nothing is playing.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/SoundPlayer.h"

namespace lz {

// Plays nothing: records what was asked.
class FakeSoundPlayer : public SoundPlayer {
 public:
  std::vector<std::string> played;
  int stops = 0;
  bool playing = false;

  void playOnce(const std::string& file) override {
    played.push_back(file);
    playing = true;
  }
  void stop() override {
    ++stops;
    playing = false;
  }
};

}  // namespace lz
