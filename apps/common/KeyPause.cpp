/*
 * Turns "--keys-off PID" and "--keys-on" in incoming messages into calls of the suspend callback.
 * While paused, a 500 ms timer checks whether the asking process still lives and resumes once it
 * has gone. m_asker is nonzero exactly while the keys are given away, and resume() calls the
 * callback only when it was.
 */
#include "common/KeyPause.h"

#include <signal.h>

#include <cerrno>

#include "platform/Hotkeys.h"

namespace lz::tools {
namespace {

bool processExists(qint64 pid) {
  // Signal 0 only probes the process: success, or EPERM for a process of another user, both mean
  // it exists.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

KeyPause::KeyPause(std::function<void(bool)> suspend, QObject* parent)
    : QObject(parent), m_suspend(std::move(suspend)) {
  m_watch.setInterval(500);
  connect(&m_watch, &QTimer::timeout, this, [this] {
    if (!processExists(m_asker)) resume();
  });
}

bool KeyPause::handle(const QStringList& message) {
  const qsizetype off = message.indexOf(QLatin1String(kKeysOffArgument));
  if (off >= 0) {
    bool number = false;
    const qint64 pid = message.value(off + 1).toLongLong(&number);
    // Without a live asker nobody would ever give the keys back.
    if (!number || pid <= 0 || !processExists(pid)) return true;
    m_asker = pid;
    m_suspend(true);
    m_watch.start();
    return true;
  }
  if (message.contains(QLatin1String(kKeysOnArgument))) {
    resume();
    return true;
  }
  return false;
}

void KeyPause::resume() {
  m_watch.stop();
  if (m_asker == 0) return;
  m_asker = 0;
  m_suspend(false);
}

}  // namespace lz::tools
