// Other users of the machine: they can read nothing the panel keeps, and cannot keep it from
// starting. Leftovers of killed writes are gone at the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <set>

#include "e2e/DesktopSession.h"
#include "settings/AtomicFile.h"
#include "support/ProcessRunner.h"

namespace lz::e2e {
namespace {

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
  ~UmaskScope() { ::umask(m_old); }

 private:
  mode_t m_old;
};

// Every file and folder the program made under `folder`, by path relative to it.
std::set<std::string> everythingUnder(const fs::path& folder) {
  std::set<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    found.insert(fs::relative(it->path(), folder).string());
  return found;
}

class PrivacyE2E : public SessionTest {};

TEST_F(PrivacyE2E, UnderUmask022NothingOfTheUsersIsOpenToOthers) {
  UmaskScope umask022(022);
  ASSERT_TRUE(session.start());
  const fs::path run = session.runDir();
  // The geometry is saved within half a second of the panel being shown.
  ASSERT_TRUE(session.waitFor("config.ini to be written", [&] { return fs::exists(run / "config.ini"); }));

  // What holds the user's content or names: the settings, the tables with their journals
  // (open while the panel runs), the tools' settings.
  const char* privateFiles[] = {"config.ini",      "file/db.edb",           "file/db.edb-wal",
                                "file/db.edb-shm", "file/cx.edb",           "file/cx.edb-wal",
                                "file/cx.edb-shm", "file/doziz/config.ini", "file/dedud/Data/config.ini"};
  for (const char* name : privateFiles) EXPECT_EQ(modeOf(run / name), 0600u) << name;
  EXPECT_EQ(modeOf(run / "file"), 0700u);
  // Nothing else the program made (unpacked tools, their notes, the updater, the desktop
  // entries) may be changed by anyone else.
  for (const fs::path& folder : {run, session.homeDir()})
    for (const std::string& name : everythingUnder(folder)) {
      if (fs::is_symlink(folder / name)) continue;
      EXPECT_EQ(modeOf(folder / name) & 022, 0u) << (folder / name);
    }

  // Files an older copy left readable to everybody are narrowed at the next start.
  session.stop();
  for (const char* name : {"config.ini", "file/db.edb", "file/cx.edb"}) ::chmod((run / name).c_str(), 0644);
  ::chmod((run / "file").c_str(), 0755);
  std::ofstream(run / "file" / "memo-password") << "$argon2id$old";
  ::chmod((run / "file" / "memo-password").c_str(), 0644);
  ASSERT_TRUE(session.start());
  for (const char* name : {"config.ini", "file/db.edb", "file/cx.edb", "file/memo-password"})
    EXPECT_EQ(modeOf(run / name), 0600u) << name;
  EXPECT_EQ(modeOf(run / "file"), 0700u);
}

TEST_F(PrivacyE2E, WritesKilledHalfWayLeaveNothingAfterTheNextStart) {
  session.writeConfig("[style]\r\nstyle=2\r\n");
  session.createFolder("run/file");
  // The temporary files a write leaves when the program is killed before it renames them.
  std::vector<fs::path> leftovers;
  for (const fs::path& target : {session.runDir() / "config.ini", session.runDir() / "file" / "memo-password"}) {
    std::string name = temporaryPatternFor(target);
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "[si", 3), 3);
    ::close(fd);
    leftovers.push_back(name);
  }
  ASSERT_TRUE(session.start());
  for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
  std::ifstream config(session.runDir() / "config.ini");
  std::string first;
  std::getline(config, first);
  EXPECT_EQ(first, "[style]\r");  // the finished file is the one that stays
}

// A process of another user (or, without root, of ours in a folder open to all) that made the
// fallback runtime folder first, holds its lock and listens on its socket.
class Squatter {
 public:
  Squatter(const fs::path& folder, bool otherUser) : m_folder(folder) {
    fs::create_directories(folder);
    ::chmod(folder.c_str(), otherUser ? 0700 : 0777);
    int ready[2];
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      if (otherUser && (::chown(folder.c_str(), kOtherUser, kOtherUser) != 0 || ::setgid(kOtherUser) != 0 ||
                        ::setuid(kOtherUser) != 0))
        ::_exit(1);
      const int lock = ::open((folder / "lanzhou-toolbox.lock").c_str(), O_RDWR | O_CREAT, 0666);
      ::flock(lock, LOCK_EX);
      ::fchmod(lock, 0666);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, (folder / "lanzhou-toolbox.socket").c_str(), sizeof address.sun_path - 1);
      const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 4) != 0)
        ::_exit(1);
      ::chmod(address.sun_path, 0777);
      if (::write(ready[1], "1", 1) != 1) ::_exit(1);
      for (;;) {
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0) continue;
        ::close(::open((folder / "contacted").c_str(), O_WRONLY | O_CREAT, 0666));
        ::close(client);
      }
    }
    ::close(ready[1]);
    char ok = 0;
    m_listening = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
  }
  ~Squatter() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  bool listening() const { return m_listening; }
  bool contacted() const { return fs::exists(m_folder / "contacted"); }

  static constexpr uid_t kOtherUser = 65534;  // nobody

 private:
  fs::path m_folder;
  pid_t m_pid = -1;
  bool m_listening = false;
};

TEST_F(PrivacyE2E, AnotherUsersRuntimeFolderNeitherStopsNorReachesThePanel) {
  // No session runtime folder: the panel falls back to one under TMPDIR, which is taken.
  const fs::path temp = session.createFolder("tmp");
  ::chmod(temp.c_str(), 01777);
  session.setEnvironment("XDG_RUNTIME_DIR", "");
  session.setEnvironment("TMPDIR", temp.string());
  const bool root = ::geteuid() == 0;
  if (root) ::chmod(session.root().c_str(), 0755);  // the other user must reach the folder
  Squatter squatter(temp / ("lanzhou-toolbox-" + std::to_string(::getuid())), root);
  ASSERT_TRUE(squatter.listening());

  ASSERT_TRUE(session.start());
  EXPECT_FALSE(squatter.contacted());

  // A second start still finds this panel and shows it, and tells the squatter nothing.
  session.key("F1");
  ASSERT_TRUE(session.waitPanelShown(false));
  lz::testing::Spawned second = lz::testing::spawnProgram({(session.runDir() / "lanzhou-toolbox").string()},
                                                          session.programEnvironment(), session.runDir().string());
  EXPECT_EQ(lz::testing::waitForExit(second, kWaitMs), 0);
  EXPECT_TRUE(session.waitPanelShown(true));
  EXPECT_FALSE(squatter.contacted());
}

}  // namespace
}  // namespace lz::e2e
