#include "common/TerminationSignals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <filesystem>

#include "platform/linux/TerminationSignals.h"

namespace lz::tools {
namespace {

void quitCleanly() {
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

}  // namespace

void quitCleanlyOnTerminationSignals() {
  onTerminationSignals(quitCleanly);
}

void quitWithThePanel() {
  // Not handed on: a program this tool starts is not the panel's.
  const QByteArray value = qgetenv(kPanelPidVariable);
  qunsetenv(kPanelPidVariable);
  bool number = false;
  const pid_t panel = static_cast<pid_t>(value.toInt(&number));
  if (!number || panel <= 1) return;
  // Only the panel's own copy of this tool, the one it unpacked into "file/<tool>/" below its
  // folder, belongs to it; a copy the user started from a terminal that the panel opened is
  // the user's.
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  const fs::path toolsFolder = self.parent_path().parent_path();
  if (error || toolsFolder.filename() != "file") return;
  // A pidfd turns readable when the process ends, however it ends (a crash, SIGKILL).
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, panel, 0));
  if (pidfd < 0) {
    // The panel ended while this copy was starting.
    if (errno == ESRCH) QMetaObject::invokeMethod(QCoreApplication::instance(), quitCleanly, Qt::QueuedConnection);
    return;
  }
  const fs::path panelFolder = fs::read_symlink("/proc/" + std::to_string(panel) + "/exe", error).parent_path();
  if (!error && panelFolder / "file" != toolsFolder) {
    ::close(pidfd);
    return;
  }
  auto* notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pidfd] {
    notifier->setEnabled(false);
    ::close(pidfd);
    quitCleanly();
  });
}

}  // namespace lz::tools
