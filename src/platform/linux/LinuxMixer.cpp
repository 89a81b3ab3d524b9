/*
 * Ties one ALSA simple mixer element's playback volume and switch to the Qt event loop. `attach`
 * opens the mixer, finds the element, records its volume range and registers `elementEvent`. It
 * then wraps each poll descriptor in a socket notifier that runs `handleEvents`; ALSA calls
 * `elementEvent` from there, and value events reach the change handler as Mute or Volume changes.
 * A failed attach, or a later loss through `lose`, leads to `waitForDevice`, which watches device
 * folders and arms a doubling retry timer. `retry` reattaches and reports through the attachment
 * handler.
 */
#include "platform/linux/LinuxMixer.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <QDir>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace lz {
namespace {

// ALSA prints its failures (no card, no such control) to stderr; a panel without a sound
// device is normal and must stay quiet.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

std::vector<pollfd> pollDescriptorsOf(snd_mixer_t* mixer) {
  const int count = snd_mixer_poll_descriptors_count(mixer);
  // A negative count, which is an error, yields an empty list.
  std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0) snd_mixer_poll_descriptors(mixer, fds.data(), static_cast<unsigned int>(count));
  return fds;
}

}  // namespace

LinuxMixer::LinuxMixer(const char* device, const char* element, Attach when, QObject* parent)
    : QObject(parent), m_device(device), m_elementName(element), m_retry(new QTimer(this)) {
  snd_lib_error_set_handler(ignoreAlsaError);
  m_retry->setSingleShot(true);
  connect(m_retry, &QTimer::timeout, this, &LinuxMixer::retry);
  // A zero-millisecond single shot runs `retry` once the event loop turns, which reports success
  // through the attachment handler. `Now` attaches at once, and a success there calls no handler.
  if (when == Attach::OnEventLoop)
    m_retry->start(0);
  else if (!attach())
    waitForDevice();
}

LinuxMixer::~LinuxMixer() {
  detach();
}

bool LinuxMixer::attach() {
  // Cleared on each attempt, so a removal seen on the previous attachment cannot drop the new one.
  m_elementRemoved = false;
  if (snd_mixer_open(&m_mixer, 0) < 0) {
    m_mixer = nullptr;
    return false;
  }
  snd_mixer_selem_id_t* id = nullptr;
  snd_mixer_selem_id_malloc(&id);
  snd_mixer_selem_id_set_index(id, 0);
  snd_mixer_selem_id_set_name(id, m_elementName.c_str());
  snd_mixer_elem_t* element = nullptr;
  // Each step runs only if the one before it succeeded; on any failure the element stays null.
  if (snd_mixer_attach(m_mixer, m_device.c_str()) >= 0 && snd_mixer_selem_register(m_mixer, nullptr, nullptr) >= 0 &&
      snd_mixer_load(m_mixer) >= 0)
    element = snd_mixer_find_selem(m_mixer, id);
  snd_mixer_selem_id_free(id);
  // An element without a playback volume counts as absent. `detach` closes the partly opened
  // mixer.
  if (!element || !snd_mixer_selem_has_playback_volume(element)) {
    detach();
    return false;
  }
  m_element = element;
  snd_mixer_selem_get_playback_volume_range(m_element, &m_min, &m_max);
  // Seeded so that the first value event compares against the switch state at attach time.
  m_lastMuted = muted();
  // The private pointer is how the static callback `elementEvent` finds this object.
  snd_mixer_elem_set_callback_private(m_element, this);
  snd_mixer_elem_set_callback(m_element, &LinuxMixer::elementEvent);
  for (const pollfd& fd : pollDescriptorsOf(m_mixer)) {
    auto* notifier = new QSocketNotifier(fd.fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &LinuxMixer::handleEvents);
    m_notifiers.push_back(notifier);
  }
  return true;
}

void LinuxMixer::detach() {
  for (QSocketNotifier* notifier : m_notifiers) {
    notifier->setEnabled(false);
    notifier->deleteLater();  // it may be the one whose signal is running
  }
  m_notifiers.clear();
  m_element = nullptr;
  // Safe to call again on a detached mixer; afterwards `attached()` is false.
  if (m_mixer) snd_mixer_close(m_mixer);
  m_mixer = nullptr;
}

void LinuxMixer::handleEvents() {
  if (!m_mixer) return;
  std::vector<pollfd> fds = pollDescriptorsOf(m_mixer);
  // Zero timeout: this only fills in revents for descriptors Qt already found readable, without
  // blocking.
  poll(fds.data(), fds.size(), 0);
  unsigned short events = 0;
  snd_mixer_poll_descriptors_revents(m_mixer, fds.data(), static_cast<unsigned int>(fds.size()), &events);
  // A device that went away keeps its descriptors readable forever: stop watching it.
  if (events & (POLLERR | POLLHUP | POLLNVAL)) {
    lose();
    return;
  }
  // Dispatch may run `elementEvent`, which only sets a flag; the mixer is closed here, after ALSA
  // has returned, not inside its callback.
  if (snd_mixer_handle_events(m_mixer) < 0 || m_elementRemoved) lose();
}

void LinuxMixer::lose() {
  detach();
  // After a loss the back-off starts again from the shortest pause.
  m_retryMs = kRetryMs;
  waitForDevice();
  if (m_attachmentHandler) m_attachmentHandler(false);
}

// A sound card plugged in shows as a new device node: that is when to try again. A sound
// server that starts late shows nowhere, so a slowing retry stays, waking the panel less
// and less often while nothing is there.
void LinuxMixer::waitForDevice() {
  if (!m_deviceNodes) {
    m_deviceNodes = new QFileSystemWatcher(this);
    connect(m_deviceNodes, &QFileSystemWatcher::directoryChanged, this, &LinuxMixer::retry);
  }
  for (const QString& folder : {QStringLiteral("/dev/snd"), QStringLiteral("/dev")})
    if (QDir(folder).exists() && !m_deviceNodes->directories().contains(folder)) m_deviceNodes->addPath(folder);
  m_retry->start(m_retryMs);
  // Successive pauses run 10 s, 20 s, 40 s and so on up to 320 s, then stay at 320 s.
  m_retryMs = std::min(m_retryMs * 2, kLongestRetryMs);
}

void LinuxMixer::retry() {
  if (attached()) return;
  if (!attach()) {
    // A device-node change calls this while the timer still runs; the timer is then left alone, so
    // node churn does not speed up the back-off.
    if (!m_retry->isActive()) waitForDevice();
    return;
  }
  m_retry->stop();
  m_retryMs = kRetryMs;
  // The folder watches are dropped while attached; the watcher object is kept for the next loss.
  if (m_deviceNodes && !m_deviceNodes->directories().isEmpty())
    m_deviceNodes->removePaths(m_deviceNodes->directories());
  if (m_attachmentHandler) m_attachmentHandler(true);
}

int LinuxMixer::elementEvent(snd_mixer_elem_t* element, unsigned int mask) {
  auto* self = static_cast<LinuxMixer*>(snd_mixer_elem_get_callback_private(element));
  // Compared for equality, not with a bit test: in ALSA the removal mask has every bit set, so it
  // would also pass the value test below.
  if (mask == SND_CTL_EVENT_MASK_REMOVE)
    self->m_elementRemoved = true;
  else if (mask & SND_CTL_EVENT_MASK_VALUE)
    self->announceValueChange();
  return 0;
}

void LinuxMixer::announceValueChange() {
  const bool nowMuted = muted();
  // Reported as Mute whenever the switch flipped, even if the volume changed in the same event;
  // otherwise as Volume.
  const MixerChange change = nowMuted != m_lastMuted ? MixerChange::Mute : MixerChange::Volume;
  m_lastMuted = nowMuted;
  if (m_handler) m_handler(change);
}

ChannelLevels LinuxMixer::levels() const {
  if (!m_element) return {};
  long left = 0;
  long right = 0;
  snd_mixer_selem_get_playback_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, &left);
  // On a mono element the right level copies the left one.
  if (snd_mixer_selem_is_playback_mono(m_element))
    right = left;
  else
    snd_mixer_selem_get_playback_volume(m_element, SND_MIXER_SCHN_FRONT_RIGHT, &right);
  // Raw values are shifted by the minimum: a range of −20..10 reads as 0..30, matching
  // `maximum()`.
  return {left - m_min, right - m_min};
}

void LinuxMixer::setLevels(ChannelLevels levels) {
  if (!m_element) return;
  // The inverse of the shift in `levels()`: a level of 0 writes the element's minimum.
  snd_mixer_selem_set_playback_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, levels.left + m_min);
  if (!snd_mixer_selem_is_playback_mono(m_element))
    snd_mixer_selem_set_playback_volume(m_element, SND_MIXER_SCHN_FRONT_RIGHT, levels.right + m_min);
}

bool LinuxMixer::muted() const {
  if (!m_element || !snd_mixer_selem_has_playback_switch(m_element)) return false;
  int on = 1;
  // Only the front-left switch is read as the mute state; `setMuted` writes the switch on every
  // channel.
  snd_mixer_selem_get_playback_switch(m_element, SND_MIXER_SCHN_FRONT_LEFT, &on);
  return on == 0;
}

void LinuxMixer::setMuted(bool muted) {
  if (m_element && snd_mixer_selem_has_playback_switch(m_element))
    snd_mixer_selem_set_playback_switch_all(m_element, muted ? 0 : 1);
}

}  // namespace lz
