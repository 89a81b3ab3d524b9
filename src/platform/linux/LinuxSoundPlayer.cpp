#include "platform/linux/LinuxSoundPlayer.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "memo/RingTone.h"

namespace lz {

// What the player and one worker share; the worker holds it until it ends.
struct LinuxSoundPlayer::Playback {
  std::atomic<bool> stop{false};
  std::atomic<bool> opening{true};
  const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;

  void markEnded() {
    {
      std::lock_guard lock(mutex);
      ended = true;
    }
    endedSignal.notify_all();
  }
  // True when the worker ended within `ms`.
  bool waitEnded(int ms) {
    std::unique_lock lock(mutex);
    return endedSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return ended; });
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// How long one write waits for room in the device, so that a stop is noticed promptly.
constexpr int kWaitSliceMs = 100;
// The latency asked of the device: short enough that a stop silences the tone at once.
constexpr unsigned kLatencyUs = 200'000;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// A ring longer than this is cut there: it is a ring, and its samples are held in memory.
constexpr std::int64_t kMaxToneSeconds = 180;

// Ogg, FLAC and MP3 tones (which the settings window offers) through libsndfile, loaded on the
// first such tone only: most runs never play one, and the library brings a codec library for
// every format with it.
struct SndfileApi {
  decltype(&sf_open) open = nullptr;
  decltype(&sf_readf_short) readFrames = nullptr;
  decltype(&sf_close) close = nullptr;
};

const SndfileApi* sndfileApi() {
  static const SndfileApi* const api = []() -> const SndfileApi* {
    void* library = dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static SndfileApi loaded;
    loaded.open = reinterpret_cast<decltype(&sf_open)>(dlsym(library, "sf_open"));
    loaded.readFrames = reinterpret_cast<decltype(&sf_readf_short)>(dlsym(library, "sf_readf_short"));
    loaded.close = reinterpret_cast<decltype(&sf_close)>(dlsym(library, "sf_close"));
    return loaded.open && loaded.readFrames && loaded.close ? &loaded : nullptr;
  }();
  return api;
}

std::optional<RingTone> decodeWithSndfile(const std::string& file) {
  const SndfileApi* api = sndfileApi();
  if (!api) return std::nullopt;
  SF_INFO info{};
  SNDFILE* sound = api->open(file.c_str(), SFM_READ, &info);
  if (!sound) return std::nullopt;
  RingTone tone;
  if (info.channels >= 1 && info.channels <= 8 && info.samplerate >= 1 && info.samplerate <= 384'000) {
    tone.channels = info.channels;
    tone.rate = info.samplerate;
    const std::int64_t maxFrames = kMaxToneSeconds * info.samplerate;
    constexpr sf_count_t kChunkFrames = 4096;
    std::vector<short> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
    for (std::int64_t frames = 0; frames < maxFrames;) {
      const sf_count_t read = api->readFrames(sound, chunk.data(), kChunkFrames);
      if (read <= 0) break;
      tone.samples.insert(tone.samples.end(), chunk.begin(), chunk.begin() + read * info.channels);
      frames += read;
    }
  }
  api->close(sound);
  if (tone.samples.empty()) return std::nullopt;
  return tone;
}

std::optional<RingTone> readTone(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(64 * 1024);
  char buffer[64 * 1024];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    // Too big for a plain WAV read into memory: libsndfile reads it piece by piece.
    if (bytes.size() > kMaxRingToneBytes) return decodeWithSndfile(file);
  }
  if (auto tone = decodeWav(bytes)) return tone;
  return decodeWithSndfile(file);
}

void play(snd_pcm_t* pcm, const RingTone& tone, const std::atomic<bool>& stop) {
  const auto channels = static_cast<std::size_t>(tone.channels);
  const std::size_t frames = tone.samples.size() / channels;
  std::size_t done = 0;
  while (done < frames && !stop) {
    const snd_pcm_sframes_t written =
        snd_pcm_writei(pcm, tone.samples.data() + done * channels, static_cast<snd_pcm_uframes_t>(frames - done));
    if (written >= 0) {
      done += static_cast<std::size_t>(written);
    } else if (written == -EAGAIN) {
      snd_pcm_wait(pcm, kWaitSliceMs);
    } else if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
      return;
    }
  }
  if (stop) {
    snd_pcm_drop(pcm);
    return;
  }
  // Lets the last samples sound without blocking on the drain, which could outlast a stop.
  while (!stop) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long>(kWaitSliceMs, delay * 1000 / tone.rate + 1)));
  }
  snd_pcm_drop(pcm);
}

void playOnWorker(std::shared_ptr<LinuxSoundPlayer::Playback> playback, std::string device, std::string file,
                  int openTimeoutMs) {
  const std::optional<RingTone> tone = readTone(file);
  snd_pcm_t* pcm = nullptr;
  if (tone && !playback->stop) {
    // Non-blocking, so a device another program holds refuses at once instead of waiting.
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) pcm = nullptr;
  }
  playback->opening = false;
  const bool late = Clock::now() - playback->started > std::chrono::milliseconds(openTimeoutMs);
  if (pcm && !late && !playback->stop &&
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(tone->channels),
                         static_cast<unsigned>(tone->rate), 1, kLatencyUs) == 0)
    play(pcm, *tone, playback->stop);
  if (pcm) snd_pcm_close(pcm);
  playback->markEnded();
}

}  // namespace

LinuxSoundPlayer::LinuxSoundPlayer(std::string device, int openTimeoutMs)
    : m_device(std::move(device)), m_openTimeoutMs(openTimeoutMs) {
  snd_lib_error_set_handler(ignoreAlsaError);
}

LinuxSoundPlayer::~LinuxSoundPlayer() {
  stop();
  // A worker that is playing ends within a wait slice; one that hangs in opening the device
  // is left behind rather than holding up the program's end.
  if (m_current) m_current->waitEnded(kWaitSliceMs * 5);
}

void LinuxSoundPlayer::playOnce(const std::string& file) {
  if (m_current) {
    m_current->stop = true;
    // An earlier sound hanging in opening the device (a server that does not answer): this
    // one stays silent rather than start a second thread that would hang the same way.
    if (m_current->opening && Clock::now() - m_current->started > std::chrono::milliseconds(m_openTimeoutMs)) return;
  }
  m_current = std::make_shared<Playback>();
  try {
    std::thread(playOnWorker, m_current, m_device, file, m_openTimeoutMs).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the sound is skipped, as with no device.
    m_current.reset();
  }
}

void LinuxSoundPlayer::stop() {
  if (m_current) m_current->stop = true;
}

}  // namespace lz
