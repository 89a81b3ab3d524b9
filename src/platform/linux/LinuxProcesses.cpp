#include "platform/linux/LinuxProcesses.h"

#include <signal.h>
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
  if (kill(pid, SIGTERM) != 0) return false;
  // Give the program a second to end cleanly before forcing it; the event loop keeps running.
  QTimer::singleShot(1000, [pid] {
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
  });
  return true;
}

}  // namespace lz
