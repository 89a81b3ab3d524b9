#include "workspace/Launching.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/Processes.h"

namespace lz {

bool endProcessesByName(Processes& processes, const std::string& name) {
  const std::string withoutExe = name.ends_with(".exe") ? name.substr(0, name.size() - 4) : std::string{};
  for (const ProcessInfo& process : processes.list())
    if (process.executableName == name || (!withoutExe.empty() && process.executableName == withoutExe))
      processes.terminate(process.pid);  // processes we may not end are skipped silently
  return true;
}

std::string toolFolderName(const std::string& path) {
  const auto start = path.find("file/");
  if (start == std::string::npos) return {};
  const auto from = start + 5;
  const auto end = path.find('/', from);
  if (end == std::string::npos) return {};
  return path.substr(from, end - from);
}

bool isExistingFile(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

bool isValidWindowsPath(const std::string& path) {
  if (!path.starts_with('/')) return false;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return !name.empty() && name.find_first_of(kForbiddenNameChars) == std::string::npos;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link cannot replace either, so a file moves
  // without a window in which another one could be overwritten.
  if (link(from.c_str(), to.c_str()) == 0) {
    if (unlink(from.c_str()) == 0) return true;
    const int error = errno;
    // The old name could not go: take the new one back, so nothing changed.
    if (unlink(to.c_str()) != 0) return false;
    errno = error;
    return false;
  }
  if (errno == EEXIST) return false;
  // No hard links here (or a directory): check, then rename.
  struct stat existing {};
  if (lstat(to.c_str(), &existing) == 0 || errno != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool renameIfValidPath(const std::string& oldPath, const std::string& newPath) {
  // Never replace an existing file, as a Windows rename would not.
  return isValidWindowsPath(newPath) && renameNoReplace(oldPath, newPath);
}

std::string pathWithExtension(const std::string& path, const std::string& extension) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + extension;
}

bool changeExtensionAndRename(const std::string& path, const std::string& extension) {
  if (extension.size() < 2) return false;
  return renameIfValidPath(path, pathWithExtension(path, extension));
}

}  // namespace lz
