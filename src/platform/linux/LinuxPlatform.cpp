/*
 * Builds each Linux implementation of the program's ports once and keeps ownership of all of them.
 * The shared ones are lent through the `Platform` struct as plain pointers; hotkeys, mouse watch
 * and key sender are reached through their own accessors instead.
 */
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/LinuxClock.h"
#include "platform/linux/LinuxFileIcons.h"
#include "platform/linux/LinuxMixer.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/LinuxSoundPlayer.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "platform/linux/QtClipboard.h"
#include "platform/linux/QtUi.h"
#include "platform/linux/XcbHotkeys.h"
#include "platform/linux/XcbMouseWatch.h"
#include "tools/XTestKeySender.h"

namespace lz {

// Members are built in declaration order, and `m_shell` takes `*m_processes`, which works only
// because the process port is declared before the shell. The mixer delays opening its device until
// the event loop runs.
LinuxPlatform::LinuxPlatform()
    : m_clock(std::make_unique<LinuxClock>()),
      m_processes(std::make_unique<LinuxProcesses>()),
      m_shell(std::make_unique<LinuxShell>(*m_processes)),
      m_ui(std::make_unique<QtUi>()),
      m_systemInfo(std::make_unique<LinuxSystemInfo>()),
      m_fileIcons(std::make_unique<LinuxFileIcons>()),
      m_clipboard(std::make_unique<QtClipboard>()),
      m_mixer(std::make_unique<LinuxMixer>("default", "Master", LinuxMixer::Attach::OnEventLoop)),
      m_soundPlayer(std::make_unique<LinuxSoundPlayer>()),
      m_hotkeys(std::make_unique<XcbHotkeys>()),
      m_mouseWatch(std::make_unique<XcbMouseWatch>()),
      m_keySender(std::make_unique<XTestKeySender>()) {
  // These pointers stay valid exactly as long as this object.
  m_platform.ui = m_ui.get();
  m_platform.clock = m_clock.get();
  m_platform.processes = m_processes.get();
  m_platform.shell = m_shell.get();
  m_platform.systemInfo = m_systemInfo.get();
  m_platform.fileIcons = m_fileIcons.get();
  m_platform.clipboard = m_clipboard.get();
  m_platform.mixer = m_mixer.get();
  m_platform.soundPlayer = m_soundPlayer.get();
}

// Defined here, where every port type is complete; the header only declares them.
LinuxPlatform::~LinuxPlatform() = default;

Hotkeys& LinuxPlatform::hotkeys() {
  return *m_hotkeys;
}

MouseWatch& LinuxPlatform::mouseWatch() {
  return *m_mouseWatch;
}

KeySender& LinuxPlatform::keySender() {
  return *m_keySender;
}

// Forwarded to the UI port, which owns the fallback parent.
void LinuxPlatform::setDialogOwner(QWidget* owner) {
  m_ui->setFallbackOwner(owner);
}

}  // namespace lz
