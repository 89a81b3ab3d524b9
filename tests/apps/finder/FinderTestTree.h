#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "finder/FileIndex.h"
#include "support/TempFolder.h"

namespace lz::finder::testing {

namespace fs = std::filesystem;

// A temporary folder, removed with everything in it.
class TempTree {
 public:
  TempTree() {
    m_root = lz::test::makeTempFolder("lz-finder");
    fs::permissions(m_root, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  }
  ~TempTree() {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error))
      if (it->is_directory(error) && !it->is_symlink(error)) fs::permissions(it->path(), fs::perms::owner_all, error);
    fs::remove_all(m_root, error);
  }
  const fs::path& root() const { return m_root; }
  fs::path file(const fs::path& relative, const std::string& content = {}) const {
    const fs::path path = m_root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
    return path;
  }
  fs::path folder(const fs::path& relative) const {
    fs::create_directories(m_root / relative);
    return m_root / relative;
  }

 private:
  fs::path m_root;
};

// Full paths of the entries that are not deleted.
inline std::set<std::string> livePaths(const FileIndex& index) {
  std::set<std::string> paths;
  for (std::uint32_t id = 0; id < index.size(); ++id)
    if (!index.isDeleted(id)) paths.insert(index.fullPath(id));
  return paths;
}

// Runs `body` as an ordinary user: as root every folder is readable, so a test of unreadable
// folders runs its body in a child that gave up root (user "nobody"). Returns the body's result.
inline int runUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace lz::finder::testing
