/*
 * Turns the bytes of a RIFF/WAVE file into interleaved signed 16-bit samples. decodeWav walks the
 * chunks after the 12-byte header and reads the format from the "fmt " chunk, which usable then
 * checks. On the first "data" chunk it converts every whole frame, channel by channel, through
 * sampleAt. A "data" chunk met before any format ends the decoding with nothing, and a later "fmt
 * " chunk replaces an earlier one.
 */
#include "memo/RingTone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lz {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 384'000;

// Reads from p onward; every caller here has first checked that 4 (le32) or 2 (le16) bytes are
// present.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

struct Format {
  std::uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

std::int16_t sampleAt(const std::uint8_t* p, const Format& format) {
  switch (format.bits) {
    case 8:
      // Unsigned 8-bit samples are centred at 128: 0 gives -32768, 255 gives 127 × 256 = 32512.
      return static_cast<std::int16_t>((p[0] - 128) * 256);
    case 16:
      return static_cast<std::int16_t>(le16(p));
    case 24:
      // Only the top two of the three bytes are kept; the lowest byte is dropped.
      return static_cast<std::int16_t>(p[1] | p[2] << 8);
    default:
      break;
  }
  const std::uint32_t word = le32(p);
  if (format.tag == kFormatFloat) {
    float value;
    std::memcpy(&value, &word, sizeof value);
    // NaN and infinities become silence. Finite values outside -1..1 are clipped, and 0.5 gives
    // lround(16383.5) = 16384.
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
  }
  // 32-bit integer samples keep their upper half.
  return static_cast<std::int16_t>(word >> 16);
}

// Besides the format checks, this guarantees blockAlign ≥ 1, because channels ≥ 1 and bits / 8 ≥
// 1; decodeWav divides by blockAlign.
bool usable(const Format& f) {
  if (f.tag != kFormatPcm && f.tag != kFormatFloat) return false;
  if (f.channels < 1 || f.channels > kMaxChannels || f.rate < 1 || f.rate > kMaxRate) return false;
  // Float is accepted only as 32 bits, so sampleAt's float branch reads a full word.
  if (f.tag == kFormatFloat && f.bits != 32) return false;
  if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return false;
  // Samples may sit in wider containers than their bits; never narrower.
  return f.blockAlign >= f.channels * (f.bits / 8);
}

}  // namespace

std::optional<RingTone> decodeWav(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::optional<Format> format;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::size_t size = le32(chunk + 4);
    // The chunk's declared size, cut to what the file still holds, so a truncated chunk is read
    // only up to the end of the bytes.
    const std::size_t available = std::min(size, bytes.size() - at - 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) return std::nullopt;
      Format f;
      f.tag = le16(chunk + 8);
      f.channels = le16(chunk + 10);
      // Rates above kMaxRate are pinned just past it before the int conversion, so usable rejects
      // them and no value beyond the int range is converted.
      f.rate = static_cast<int>(std::min<std::uint32_t>(le32(chunk + 12), kMaxRate + 1));
      f.blockAlign = le16(chunk + 20);
      f.bits = le16(chunk + 22);
      // The extensible layout names the real format in the first two bytes of its GUID.
      if (f.tag == kFormatExtensible) f.tag = available >= 26 ? le16(chunk + 32) : 0;
      // The tag 0 set for a too-short extensible chunk fails here like any other unknown format.
      if (!usable(f)) return std::nullopt;
      format = f;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) return std::nullopt;
      // Only whole frames are taken: 16-bit stereo has blockAlign 4, so 10 available bytes give 2
      // frames and the last 2 bytes are ignored.
      const std::size_t frames = available / static_cast<std::size_t>(format->blockAlign);
      if (frames == 0) return std::nullopt;
      RingTone tone;
      tone.channels = format->channels;
      tone.rate = format->rate;
      tone.samples.reserve(frames * static_cast<std::size_t>(format->channels));
      const std::size_t sampleBytes = static_cast<std::size_t>(format->bits / 8);
      for (std::size_t frame = 0; frame < frames; ++frame) {
        // Frames step by blockAlign and channels by the sample width, so container bytes beyond
        // the channels' samples are skipped.
        const std::uint8_t* p = chunk + 8 + frame * static_cast<std::size_t>(format->blockAlign);
        for (int c = 0; c < format->channels; ++c)
          tone.samples.push_back(sampleAt(p + static_cast<std::size_t>(c) * sampleBytes, *format));
      }
      return tone;
    }
    // Chunks are padded to an even length.
    at += 8 + size + (size & 1);
  }
  // The chunks ran out without a "data" chunk.
  return std::nullopt;
}

}  // namespace lz
