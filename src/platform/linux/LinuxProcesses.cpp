#include "platform/linux/LinuxProcesses.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "platform/linux/DetachedSpawn.h"

namespace lz {
namespace {

std::string executableNameOf(const std::filesystem::path& procDir) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink(procDir / "exe", ec);
  if (!ec) {
    std::string name = exe.filename().string();
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    return name;
  }
  std::ifstream comm(procDir / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Through the system calls themselves: the C library's wrappers are missing or lack C
// linkage in some versions.
int openProcess(int pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U));
}

bool signalProcess(int process, int number) {
  return ::syscall(SYS_pidfd_send_signal, process, number, nullptr, 0U) == 0;
}

// A process that has ended but was not yet reaped (a zombie) runs no more.
bool hasEnded(const std::filesystem::path& procDir) {
  std::ifstream stat(procDir / "stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return true;
  const char state = line[close + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

bool LinuxProcesses::startDetached(const std::vector<std::string>& argv, const std::string& workDir) {
  // Not QProcess: its QString arguments would turn the bytes of a non-UTF-8 path into U+FFFD.
  return spawnDetached(argv, workDir);
}

std::vector<ProcessInfo> LinuxProcesses::list() {
  std::vector<ProcessInfo> result;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string exe = executableNameOf(entry.path());
    if (!exe.empty() && !hasEnded(entry.path())) result.push_back({std::stoi(name), exe});
  }
  return result;
}

bool LinuxProcesses::terminate(int pid) {
  if (pid <= 0 || pid == getpid()) return false;
  // The descriptor names this very process: when it ends and its number goes to another
  // process within the second, the second signal reaches nobody instead of a stranger.
  const int process = openProcess(pid);
  if (process < 0) return false;
  if (!signalProcess(process, SIGTERM)) {
    close(process);
    return false;
  }
  // Give the program a second to end cleanly before forcing it; the event loop keeps running.
  QTimer::singleShot(1000, [process] {
    pollfd ended{process, POLLIN, 0};  // readable once the process has ended
    if (poll(&ended, 1, 0) == 0) signalProcess(process, SIGKILL);
    close(process);
  });
  return true;
}

}  // namespace lz
