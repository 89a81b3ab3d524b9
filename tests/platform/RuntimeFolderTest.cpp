// The lock and socket folder cannot be taken over by another user of the machine, and no
// message goes to a socket another user listens on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/RuntimeFolder.h"
#include "platform/linux/LocalSocketServer.h"
#include "support/TempFolder.h"

namespace lz {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;  // nobody

// Each test lays out tmp and cache folders under a fresh temporary folder. shared() is the
// per-user name in tmp, and own() is the per-host folder under cache that privateRuntimeFolder
// falls back to.
class RuntimeFolderTest : public ::testing::Test {
 protected:
  RuntimePlaces places() const {
    RuntimePlaces p;
    p.tempDir = (dir / "tmp").string();
    p.cacheHome = (dir / "cache").string();
    // The host name "host" is what makes own() end in runtime-host.
    p.hostName = "host";
    return p;
  }
  fs::path shared() const { return dir / "tmp" / ("lanzhou-toolbox-" + std::to_string(::getuid())); }
  fs::path own() const { return dir / "cache" / "lanzhou-toolbox" / "runtime-host"; }

  test::TempFolder dir{"lz-runtime"};
};

// The shared name is kept only if it is missing, and is then made private, or if it is a real
// directory of the user with mode 0700. Wider modes, a symlink even to a private folder, and a
// plain file all lead to own().
TEST_F(RuntimeFolderTest, TheSharedNameIsUsedOnlyWhenItIsAPrivateFolderOfTheUser) {
  const uid_t uid = ::getuid();
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    bool usesShared;
  };
  const auto folderWithMode = [](mode_t mode) {
    return [mode](const fs::path& p) {
      fs::create_directory(p);
      ::chmod(p.c_str(), mode);
    };
  };
  const std::vector<Case> cases = {
      {"missing: made private", [](const fs::path&) {}, true},
      {"the user's, 0700", folderWithMode(0700), true},
      {"the user's, open to all", folderWithMode(0777), false},
      {"readable by the group", folderWithMode(0750), false},
      {"a link to a private folder",
       [this](const fs::path& p) {
         fs::create_directory(dir / "real");
         ::chmod((dir / "real").c_str(), 0700);
         fs::create_directory_symlink(dir / "real", p);
       },
       false},
      {"a file", [](const fs::path& p) { std::fclose(std::fopen(p.c_str(), "w")); }, false},
  };
  // Each case starts from a fresh tmp and no cache or real folder, so no case sees what an earlier
  // one made.
  for (const Case& c : cases) {
    fs::remove_all(dir / "tmp");
    fs::remove_all(dir / "cache");
    fs::remove_all(dir / "real");
    fs::create_directories(dir / "tmp");
    c.prepare(shared());
    const fs::path chosen = privateRuntimeFolder(places(), uid);
    EXPECT_EQ(chosen, c.usesShared ? shared() : own()) << c.what;
    // Whichever folder is chosen must end up private to the user, including own() when it was
    // created just now.
    EXPECT_TRUE(isPrivateFolderOf(chosen, uid)) << c.what;
  }

  // Only root can give a folder to another user; a folder with the right mode but the wrong owner
  // is still refused.
  if (::geteuid() == 0) {  // another user's folder of the right mode
    fs::remove_all(dir / "cache");
    fs::remove_all(shared());
    fs::create_directory(shared());
    ::chmod(shared().c_str(), 0700);
    ASSERT_EQ(::chown(shared().c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(privateRuntimeFolder(places(), uid), own());
  }

  // The session's own runtime folder is the session manager's to keep.
  RuntimePlaces session = places();
  // A session runtime directory, when given, is returned unchanged.
  session.runtimeDir = dir.path().string();
  EXPECT_EQ(privateRuntimeFolder(session, uid), dir.path());
}

// Binds and listens on a Unix stream socket at the path and returns its descriptor, or -1 on
// failure. Copying one byte less than sun_path leaves its last byte zero from the
// value-initialised address, so the path stays terminated.
int listenAt(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
    return -1;
  return fd;
}

TEST_F(RuntimeFolderTest, NothingIsSentToASocketOfAnotherUser) {
  const fs::path mine = dir / "mine.socket";
  const int server = listenAt(mine);
  ASSERT_GE(server, 0);
  // A socket made by this same user must still be reachable.
  const int client = connectToLocalSocket(QString::fromStdString(mine.string()));
  EXPECT_GE(client, 0);
  ::close(client);
  ::close(server);

  if (::geteuid() != 0) GTEST_SKIP() << "a socket of another user needs root to make";
  // The folder is the other user's so that they can make their socket in it.
  const fs::path theirs = dir / "theirs";
  fs::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
  ::chmod(dir.path().c_str(), 0755);
  // The pipe makes the parent wait until the child reports whether it is listening.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t squatter = ::fork();
  if (squatter == 0) {
    // The group is dropped before the user, since after setuid the process may no longer change
    // its group.
    if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(1);
    const int fd = listenAt(theirs / "panel.socket");
    ::chmod((theirs / "panel.socket").c_str(), 0777);
    const char ok = fd >= 0 ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(ok, '1');
  // The socket is listening and writable by all, yet connecting to it must fail because another
  // user owns it.
  EXPECT_EQ(connectToLocalSocket(QString::fromStdString((theirs / "panel.socket").string())), -1);
  ::kill(squatter, SIGKILL);
  ::waitpid(squatter, nullptr, 0);
}

}  // namespace
}  // namespace lz
