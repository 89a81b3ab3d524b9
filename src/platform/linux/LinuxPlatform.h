#pragma once

#include <memory>

#include "platform/Platform.h"

class QWidget;

namespace lz {

class Hotkeys;
class KeySender;
class LinuxClock;
class LinuxFileIcons;
class LinuxMixer;
class LinuxProcesses;
class LinuxShell;
class LinuxSoundPlayer;
class LinuxSystemInfo;
class MouseWatch;
class QtClipboard;
class QtUi;
class XcbHotkeys;
class XcbMouseWatch;
class XTestKeySender;

// Every port of the program on this desktop, built once in main and lent to the program for
// its whole run. Needs a QApplication.
class LinuxPlatform {
 public:
  LinuxPlatform();
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& services() { return m_platform; }
  Hotkeys& hotkeys();
  MouseWatch& mouseWatch();
  KeySender& keySender();
  // Boxes asked for while no window of the program is active open over this one.
  void setDialogOwner(QWidget* owner);

 private:
  std::unique_ptr<LinuxClock> m_clock;
  std::unique_ptr<LinuxProcesses> m_processes;
  // Starts programs through the process port above.
  std::unique_ptr<LinuxShell> m_shell;
  std::unique_ptr<QtUi> m_ui;
  std::unique_ptr<LinuxSystemInfo> m_systemInfo;
  std::unique_ptr<LinuxFileIcons> m_fileIcons;
  std::unique_ptr<QtClipboard> m_clipboard;
  std::unique_ptr<LinuxMixer> m_mixer;
  std::unique_ptr<LinuxSoundPlayer> m_soundPlayer;
  std::unique_ptr<XcbHotkeys> m_hotkeys;
  std::unique_ptr<XcbMouseWatch> m_mouseWatch;
  std::unique_ptr<XTestKeySender> m_keySender;
  Platform m_platform;
};

}  // namespace lz
