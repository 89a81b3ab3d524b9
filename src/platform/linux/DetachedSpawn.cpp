#include "platform/linux/DetachedSpawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lz {

bool spawnDetached(const std::vector<std::string>& argv, const std::string& workDir) {
  if (argv.empty() || argv.front().empty()) return false;
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The middle process ends at once, so the program is adopted by init and never waits for us.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    sigset_t all;
    ::sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    int error = 0;
    if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
      error = errno;
    } else {
      ::execvp(args[0], args.data());
      error = errno;
    }
    // The pipe closes on a successful exec; a failed one says why through it.
    [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  return got == 0;
}

}  // namespace lz
