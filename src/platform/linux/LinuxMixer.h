#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "platform/Mixer.h"

class QSocketNotifier;
class QFileSystemWatcher;
class QTimer;
struct _snd_mixer;
struct _snd_mixer_elem;

namespace lz {

// The ALSA simple mixer element "Master" of the device "default". Its poll descriptors are
// watched on the event loop, so changes by any program arrive as change events. Without a
// sound device it stays unattached and silent; when the device goes away (a USB headset
// unplugged) it detaches. While unattached it tries again when a device node appears, and
// now and then with growing pauses, so a device plugged in later is found.
class LinuxMixer final : public QObject, public Mixer {
  Q_OBJECT
 public:
  // Opening the device costs a millisecond or more; a panel opens it once the event loop runs,
  // after its window is up, and reports it through the attachment handler.
  enum class Attach { Now, OnEventLoop };
  explicit LinuxMixer(const char* device = "default", const char* element = "Master", Attach when = Attach::Now,
                      QObject* parent = nullptr);
  static constexpr int kRetryMs = 10'000;
  static constexpr int kLongestRetryMs = 320'000;
  ~LinuxMixer() override;

  bool attached() const override { return m_element != nullptr; }
  long maximum() const override { return attached() ? m_max - m_min : 0; }
  ChannelLevels levels() const override;
  void setLevels(ChannelLevels levels) override;
  bool muted() const override;
  void setMuted(bool muted) override;
  void setChangeHandler(std::function<void(MixerChange)> handler) override { m_handler = std::move(handler); }
  void setAttachmentHandler(std::function<void(bool)> handler) override { m_attachmentHandler = std::move(handler); }

 private:
  static int elementEvent(_snd_mixer_elem* element, unsigned int mask);
  bool attach();
  void detach();
  void lose();
  void retry();
  void waitForDevice();
  void handleEvents();
  void announceValueChange();

  std::string m_device;
  std::string m_elementName;
  QTimer* m_retry = nullptr;
  int m_retryMs = kRetryMs;
  QFileSystemWatcher* m_deviceNodes = nullptr;
  _snd_mixer* m_mixer = nullptr;
  _snd_mixer_elem* m_element = nullptr;
  long m_min = 0;
  long m_max = 0;
  bool m_lastMuted = false;
  bool m_elementRemoved = false;
  std::vector<QSocketNotifier*> m_notifiers;
  std::function<void(MixerChange)> m_handler;
  std::function<void(bool)> m_attachmentHandler;
};

}  // namespace lz
