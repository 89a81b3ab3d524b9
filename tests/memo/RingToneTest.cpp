/*
 * Builds WAVE files byte by byte and checks that decodeWav turns the usual layouts into 16-bit
 * samples with the right channel count and rate. It also checks that decodeWav refuses files it
 * cannot play and that it accepts the built-in chime.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "memo/RingTone.h"
#include "resources/ChimeSound.h"

namespace lz {
namespace {

// Little-endian order: put16(0x1234) appends 0x34, then 0x12.
void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

struct Wav {
  unsigned tag = 1, channels = 1, rate = 8000, bits = 16, blockAlign = 0;
  std::vector<std::uint8_t> data;
  std::uint32_t dataSize = 0xFFFFFFFF;  // the data chunk's own size field; by default its length
  bool extensible = false;
  bool extraChunkFirst = false;

  // The RIFF size is written as 0, and the decoding cases below still expect success with it.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    put32(out, 0);
    putTag(out, "WAVE");
    if (extraChunkFirst) {  // an odd-sized chunk, padded
      putTag(out, "LIST");
      put32(out, 3);
      // Three bytes of content plus one pad byte, because chunks start on even offsets.
      out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    putTag(out, "fmt ");
    put32(out, extensible ? 40 : 16);
    put16(out, extensible ? 0xFFFE : tag);
    put16(out, channels);
    put32(out, rate);
    // A zero blockAlign selects the consistent value, e.g. 2 channels of 24 bits give 6 bytes per
    // frame.
    const unsigned align = blockAlign ? blockAlign : channels * bits / 8;
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    // The extensible fmt chunk holds 22 extra bytes: valid bits, a channel mask and a 16-byte
    // sub-format GUID.
    if (extensible) {
      put16(out, 22);
      put16(out, bits);
      put32(out, 0);
      put16(out, tag);  // the sub-format GUID begins with the format tag
      out.insert(out.end(), 14, 0);
    }
    putTag(out, "data");
    // The sentinel 0xFFFFFFFF selects the real data length, so only cases that set dataSize
    // misstate it.
    put32(out, dataSize == 0xFFFFFFFF ? static_cast<std::uint32_t>(data.size()) : dataSize);
    out.insert(out.end(), data.begin(), data.end());
    return out;
  }
};

// Stores each float's bit pattern as a little-endian 32-bit word, the layout of IEEE float WAVE
// data.
std::vector<std::uint8_t> floatBytes(std::initializer_list<float> values) {
  std::vector<std::uint8_t> out;
  for (float v : values) {
    std::uint32_t word;
    std::memcpy(&word, &v, 4);
    put32(out, word);
  }
  return out;
}

TEST(RingTone, DecodesTheCommonWaveLayoutsToSixteenBitSamples) {
  struct Case {
    std::string what;
    Wav wav;
    int channels, rate;
    std::vector<std::int16_t> samples;
  };
  // One stereo frame of two 24-bit samples, wrapped in the extensible format.
  Wav extensible24{1, 2, 48000, 24, 0, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F}};
  extensible24.extensible = true;
  Wav listFirst{1, 1, 8000, 16, 0, {0x34, 0x12}};
  listFirst.extraChunkFirst = true;
  // Five bytes of 16-bit mono frames make two whole frames and a stray byte, while the header
  // announces 1000.
  Wav cut{1, 1, 8000, 16, 0, {0x01, 0x00, 0x02, 0x00, 0x03}};
  cut.dataSize = 1000;  // announces more than the file holds
  // 8-bit unsigned samples are centred on 128 and scaled up, so 255 gives (255 - 128) × 256 =
  // 32512; float 0.5 becomes 16384, and -2.0 is clipped to -32767, not -32768.
  const Case cases[] = {
      {"16-bit mono", {1, 1, 22050, 16, 0, {0x00, 0x80, 0xFF, 0x7F}}, 1, 22050, {-32768, 32767}},
      {"8-bit unsigned", {1, 1, 8000, 8, 0, {0, 128, 255}}, 1, 8000, {-32768, 0, 32512}},
      {"24-bit stereo, extensible", extensible24, 2, 48000, {-32768, 32767}},
      {"32-bit integer", {1, 1, 8000, 32, 0, {0xFF, 0xFF, 0xFF, 0x7F}}, 1, 8000, {32767}},
      {"32-bit float, clipped", {3, 1, 8000, 32, 0, floatBytes({0.5f, -2.0f})}, 1, 8000, {16384, -32767}},
      {"a chunk before fmt", listFirst, 1, 8000, {0x1234}},
      {"data cut short: whole frames only", cut, 1, 8000, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tone = decodeWav(c.wav.bytes());
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->channels, c.channels);
    EXPECT_EQ(tone->rate, c.rate);
    EXPECT_EQ(tone->samples, c.samples);
  }
}

TEST(RingTone, RefusesWhatItCannotPlay) {
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
  };
  // A valid header with an empty data chunk; its first 30 bytes, used below, end 10 bytes into the
  // fmt chunk, after the 12-byte RIFF header and the 8-byte chunk header.
  std::vector<std::uint8_t> noData = Wav{1, 1, 8000, 16, 0, {}}.bytes();
  // For the narrow block, two 16-bit channels need 4 bytes a frame but blockAlign says 2; format
  // tag 2 is the only compressed case.
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"compressed (ADPCM)", Wav{2, 1, 8000, 4, 256, {1, 2, 3, 4}}.bytes()},
      {"no channels", Wav{1, 0, 8000, 16, 2, {1, 2}}.bytes()},
      {"absurd rate", Wav{1, 1, 4'000'000, 16, 0, {1, 2}}.bytes()},
      {"12-bit", Wav{1, 1, 8000, 12, 2, {1, 2}}.bytes()},
      {"block narrower than its samples", Wav{1, 2, 8000, 16, 2, {1, 2, 3, 4}}.bytes()},
      {"no samples", noData},
      {"header only", std::vector<std::uint8_t>(noData.begin(), noData.begin() + 30)},
  };
  for (const Case& c : cases) EXPECT_FALSE(decodeWav(c.bytes)) << c.what;
}

TEST(RingTone, TheBuiltInChimePlays) {
  const auto tone = decodeWav(synthesizeChimeWav());
  ASSERT_TRUE(tone);
  EXPECT_EQ(tone->channels, 1);
  EXPECT_EQ(tone->rate, 22050);
  // More than half a second of samples at 22050 per second.
  EXPECT_GT(tone->samples.size(), 22050u / 2);
}

}  // namespace
}  // namespace lz
