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

// A child that ignores the polite signal, as a hung program does.
pid_t stubbornChild() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGTERM, SIG_IGN);
    for (;;) ::pause();
  }
  return pid;
}

TEST(LinuxProcesses, AProcessThatIgnoresTheEndIsForcedASecondLater) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  const pid_t child = stubbornChild();
  ASSERT_GT(child, 0);
  // Give it the moment to ignore SIGTERM before it is sent.
  ::usleep(100 * 1000);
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
