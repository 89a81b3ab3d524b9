/*
 * Checks that synthesizeChimeWav yields a 44-byte PCM wave header for one channel of 16-bit
 * samples at 22050 per second. The header must be followed by a few seconds of loud, unclipped
 * samples that end near silence. It also checks that ensureChimeFile writes those bytes only when
 * no file exists and fails when the folder is missing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestFiles.h"
#include "resources/ChimeSound.h"

namespace lz {
namespace {

// Reads size bytes from at, lowest first: bytes 0x10 0x27 with size 2 give 0x2710, which is 10000.
std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::string tag(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::string(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
}

TEST(ChimeSound, IsAPlayableFewSecondPcmWave) {
  const std::vector<std::uint8_t> wav = synthesizeChimeWav();
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(tag(wav, 0), "RIFF");
  // The RIFF size counts every byte after its own 8-byte tag and size field.
  EXPECT_EQ(littleEndian(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(tag(wav, 8), "WAVE");
  EXPECT_EQ(tag(wav, 12), "fmt ");
  EXPECT_EQ(littleEndian(wav, 16, 4), 16u);
  EXPECT_EQ(littleEndian(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(littleEndian(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(littleEndian(wav, 24, 4), 22050u);
  // 22050 samples a second times 2 bytes per mono 16-bit sample gives 44100 bytes a second, the
  // figure later used to turn data bytes into seconds.
  EXPECT_EQ(littleEndian(wav, 28, 4), 44100u);
  EXPECT_EQ(littleEndian(wav, 32, 2), 2u);
  EXPECT_EQ(littleEndian(wav, 34, 2), 16u);
  EXPECT_EQ(tag(wav, 36), "data");
  const std::uint32_t dataBytes = littleEndian(wav, 40, 4);
  EXPECT_EQ(dataBytes, wav.size() - 44);
  const double seconds = dataBytes / 44100.0;
  EXPECT_GT(seconds, 1.5);
  EXPECT_LT(seconds, 6.0);

  int peak = 0;
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2)
    peak = std::max(peak, std::abs(static_cast<std::int16_t>(littleEndian(wav, at, 2))));
  EXPECT_GT(peak, 10000);                                                                    // audible
  EXPECT_LT(peak, 32767);                                                                    // not clipped
  EXPECT_LT(std::abs(static_cast<std::int16_t>(littleEndian(wav, wav.size() - 2, 2))), 50);  // ends in silence
}

TEST(ChimeSound, IsWrittenOnlyWhenMissing) {
  test::TempDir dir;
  const auto file = dir / "clock.wav";
  ASSERT_TRUE(ensureChimeFile(file));
  const std::vector<std::uint8_t> wav = synthesizeChimeWav();
  EXPECT_EQ(test::readFile(file), std::string(wav.begin(), wav.end()));

  test::writeFile(file, "the user's own sound");
  EXPECT_TRUE(ensureChimeFile(file));
  EXPECT_EQ(test::readFile(file), "the user's own sound");

  EXPECT_FALSE(ensureChimeFile(dir / "missing-folder" / "clock.wav"));
}

}  // namespace
}  // namespace lz
