#include "resources/ChimeSound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "settings/AtomicFile.h"

namespace lz {
namespace {

constexpr int kSampleRate = 22050;
constexpr double kSeconds = 3.2;

// A struck bell: a few partials, the higher ones fainter and dying sooner. The ratios are
// those of a tuned church bell (hum, prime, tierce, quint, nominal), which is what makes it
// sound like a bell rather than an organ.
struct Partial {
  double ratio;
  double amplitude;
  double decayPerSecond;
};
constexpr std::array<Partial, 5> kBellPartials = {{
    {0.5, 0.30, 1.2},
    {1.0, 1.00, 1.6},
    {1.2, 0.35, 2.2},
    {1.5, 0.25, 2.8},
    {2.0, 0.45, 3.5},
}};

struct Strike {
  double startSeconds;
  double frequency;
  double loudness;
};
// "Ding-dong": E5 then C5.
constexpr std::array<Strike, 2> kStrikes = {{{0.0, 659.25, 1.0}, {0.55, 523.25, 0.9}}};

double bellSample(const Strike& strike, double t) {
  if (t < strike.startSeconds) return 0.0;
  const double since = t - strike.startSeconds;
  const double attack = std::min(1.0, since / 0.004);  // 4 ms rise: no click
  double sum = 0.0;
  for (const Partial& p : kBellPartials)
    sum += p.amplitude * std::exp(-p.decayPerSecond * since) *
           std::sin(2.0 * std::numbers::pi * strike.frequency * p.ratio * since);
  return strike.loudness * attack * sum;
}

void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  out.insert(out.end(), tag.begin(), tag.end());
}

std::vector<double> renderChime() {
  const int count = static_cast<int>(kSeconds * kSampleRate);
  std::vector<double> samples(static_cast<std::size_t>(count));
  const int fadeSamples = kSampleRate / 4;  // the tail fades to silence instead of stopping
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double value = 0.0;
    for (const Strike& strike : kStrikes) value += bellSample(strike, t);
    if (i > count - fadeSamples) value *= static_cast<double>(count - i) / fadeSamples;
    samples[static_cast<std::size_t>(i)] = value;
  }
  return samples;
}

}  // namespace

std::vector<std::uint8_t> synthesizeChimeWav() {
  std::vector<double> samples = renderChime();
  double peak = 0.0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  const double scale = peak > 0.0 ? 0.7 * 32767.0 / peak : 0.0;

  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + dataBytes);
  appendTag(wav, "RIFF");
  appendLittleEndian(wav, 36 + dataBytes, 4);
  appendTag(wav, "WAVE");
  appendTag(wav, "fmt ");
  appendLittleEndian(wav, 16, 4);  // format chunk size
  appendLittleEndian(wav, 1, 2);   // PCM
  appendLittleEndian(wav, 1, 2);   // mono
  appendLittleEndian(wav, kSampleRate, 4);
  appendLittleEndian(wav, kSampleRate * 2, 4);  // bytes per second
  appendLittleEndian(wav, 2, 2);                // block align
  appendLittleEndian(wav, 16, 2);               // bits per sample
  appendTag(wav, "data");
  appendLittleEndian(wav, dataBytes, 4);
  for (double s : samples) {
    auto value = static_cast<std::int16_t>(std::lround(s * scale));
    appendLittleEndian(wav, static_cast<std::uint16_t>(value), 2);
  }
  return wav;
}

bool ensureChimeFile(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::exists(file, error)) return true;
  const std::vector<std::uint8_t> wav = synthesizeChimeWav();
  return replaceFileAtomically(file, std::string_view(reinterpret_cast<const char*>(wav.data()), wav.size()));
}

}  // namespace lz
