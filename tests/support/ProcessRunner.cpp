/*
 * Fork-and-exec helpers for tests. Each started child is tracked by a Spawned pid, where -1 means
 * there is nothing to end. waitForExit and killProgram reap the child and reset that pid, so a
 * second call does nothing. runCapture blocks until the child's output ends. The folder functions
 * instead find processes by scanning /proc for executables under a path and signal them directly.
 */
#include "support/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace lz::testing {
namespace {

// The pointers borrow the strings in `items`, so those strings must outlive the exec. The final
// nullptr ends argv as execvp requires.
std::vector<char*> cStrings(const std::vector<std::string>& items) {
  std::vector<char*> out;
  for (const auto& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

Spawned spawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& workDir) {
  Spawned result;
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& assignment : env) {
      const auto eq = assignment.find('=');
      // Runs in the child only, so the test's own environment is unchanged.
      setenv(assignment.substr(0, eq).c_str(), assignment.substr(eq + 1).c_str(), 1);
    }
    // The child exits with 126 when workDir cannot be entered and with 127 when exec fails.
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_WRONLY);
    // Standard output is discarded; standard error is inherited.
    if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
    auto args = cStrings(argv);
    execvp(args[0], args.data());
    _exit(127);
  }
  result.pid = pid;
  return result;
}

int waitForExit(Spawned& process, int timeoutMs) {
  if (process.pid <= 0) return -1;
  int status = 0;
  // Polling with WNOHANG also reaps the child once it has ended.
  const bool ended = waitUntil([&] { return waitpid(process.pid, &status, WNOHANG) == process.pid; }, timeoutMs);
  if (!ended) {
    killProgram(process);
    return -1;
  }
  process.pid = -1;
  // A child killed by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void killProgram(Spawned& process) {
  if (process.pid <= 0) return;
  kill(process.pid, SIGTERM);
  int status = 0;
  // Gives SIGTERM 3 s, then sends SIGKILL and waits blocking, so the child is reaped either way.
  if (!waitUntil([&] { return waitpid(process.pid, &status, WNOHANG) == process.pid; }, 3000)) {
    kill(process.pid, SIGKILL);
    waitpid(process.pid, &status, 0);
  }
  process.pid = -1;
}

std::string runCapture(const std::vector<std::string>& argv, int* exitCode) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    auto args = cStrings(argv);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent must close its copy of the write end, or the read loop below would never see EOF.
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::vector<pid_t> processesRunningFrom(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<pid_t> pids;
  const std::string prefix = folder.string() + "/";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only /proc entries with all-digit names are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
    // A zombie has no program file any more and needs no ending.
    if (!linkError && exe.starts_with(prefix)) pids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return pids;
}

void endProcessesRunningFrom(const std::filesystem::path& folder) {
  for (pid_t pid : processesRunningFrom(folder)) kill(pid, SIGTERM);
  if (!waitUntil([&] { return processesRunningFrom(folder).empty(); }, 3000))
    for (pid_t pid : processesRunningFrom(folder)) kill(pid, SIGKILL);
  // This second wait only gives the SIGKILLed processes time to go.
  waitUntil([&] { return processesRunningFrom(folder).empty(); }, 3000);
}

}  // namespace lz::testing
