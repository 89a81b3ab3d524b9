#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lz {

// A ring tone ready for a sound device: signed 16-bit samples, channels interleaved.
struct RingTone {
  int channels = 0;
  int rate = 0;  // frames per second
  std::vector<std::int16_t> samples;
};

// The largest ring-tone file read: a tone of some minutes is already far more than a ring.
inline constexpr std::size_t kMaxRingToneBytes = 64u << 20;

// Decodes a RIFF/WAVE file of integer PCM (8, 16, 24 or 32 bits) or 32-bit float samples,
// plain or in the extensible layout. Nothing for any other content, for a file cut short
// before its first sample, or for a format field out of range; a data chunk cut short plays
// the whole frames that are there.
std::optional<RingTone> decodeWav(std::span<const std::uint8_t> bytes);

}  // namespace lz
