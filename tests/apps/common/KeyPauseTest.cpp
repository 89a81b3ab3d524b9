#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>

#include "common/KeyPause.h"

namespace lz::tools {
namespace {

// The keys a tool gives back for the key dialog come back on "--keys-on", and without it once
// the asking program has ended; a request from no live program changes nothing.
TEST(KeyPause, KeysComeBackOnRequestOrWhenTheAskerEnds) {
  std::vector<bool> told;
  KeyPause pause([&](bool off) { told.push_back(off); });
  const QString self = QString::number(QCoreApplication::applicationPid());

  EXPECT_FALSE(pause.handle({"--snip"}));
  EXPECT_TRUE(pause.handle({"--keys-off", "999999999"}));
  EXPECT_TRUE(pause.handle({"--keys-off"}));
  EXPECT_TRUE(told.empty()) << "nobody alive asked";

  EXPECT_TRUE(pause.handle({"--keys-off", self}));
  EXPECT_TRUE(pause.paused());
  EXPECT_TRUE(pause.handle({"--keys-on"}));
  EXPECT_TRUE(pause.handle({"--keys-on"}));
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  const pid_t asker = fork();
  if (asker == 0) {
    ::pause();
    _exit(0);
  }
  ASSERT_GT(asker, 0);
  EXPECT_TRUE(pause.handle({"--keys-off", QString::number(asker)}));
  kill(asker, SIGKILL);
  waitpid(asker, nullptr, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pause.paused(); }, 5000)) << "the keys stayed away";
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace lz::tools
