// Ending a process: a polite signal first, the forced one a second later, and both reach the
// process that was meant, never one that got its number since.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/linux/LinuxProcesses.h"

namespace lz {
namespace {

// A child that ignores the polite signal, as a hung program does; returned once it does.
pid_t stubbornChild() {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGTERM, SIG_IGN);
    if (::write(ready[1], "1", 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char ignoring = 0;
  if (pid > 0 && ::read(ready[0], &ignoring, 1) != 1) ::kill(pid, SIGKILL);
  ::close(ready[0]);
  ::close(ready[1]);
  return pid;
}

TEST(LinuxProcesses, AProcessThatIgnoresTheEndIsForcedASecondLater) {
  char name[] = "test_platform_linux";
  char* argv[] = {name, nullptr};
  int argc = 1;
  QCoreApplication app(argc, argv);
  const pid_t child = stubbornChild();
  ASSERT_GT(child, 0);
  LinuxProcesses processes;
  ASSERT_TRUE(processes.terminate(child));

  int status = 0;
  QElapsedTimer elapsed;
  elapsed.start();
  while (::waitpid(child, &status, WNOHANG) != child && elapsed.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(WIFSIGNALED(status)) << "still running after " << elapsed.elapsed() << " ms";
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_GE(elapsed.elapsed(), 900);

  // A process that is gone cannot be signalled, by number or otherwise.
  EXPECT_FALSE(processes.terminate(child));
  EXPECT_FALSE(processes.terminate(::getpid()));
  EXPECT_FALSE(processes.terminate(0));
}

}  // namespace
}  // namespace lz
