#include "workspace/Launching.h"

#include <fcntl.h>
#include <stdio.h>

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
  if (path.empty() || path.front() != '/') return false;
  const std::string name = path.substr(path.find_last_of('/') + 1);
  return !name.empty() && name.find_first_of("?/\\<>*|:\"") == std::string::npos;
}

bool renameIfValidPath(const std::string& oldPath, const std::string& newPath) {
  if (!isValidWindowsPath(newPath)) return false;
  // Never replace an existing file, as a Windows rename would not.
  return renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0;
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
