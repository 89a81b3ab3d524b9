#include "shell/DesktopIntegration.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lz {
namespace fs = std::filesystem;
namespace {

// Quotes an argument for a desktop entry's Exec key.
std::string quoteExecArgument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  out += '"';
  // In a desktop entry a backslash in a string value is itself escaped once more.
  std::string escaped;
  for (char c : out) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// True when `path` is a regular file holding exactly `text` with permissions `mode`.
bool alreadyHolds(const fs::path& path, const std::string& text, mode_t mode) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 07777) != mode ||
      static_cast<std::size_t>(info.st_size) != text.size())
    return false;
  std::ifstream in(path, std::ios::binary);
  std::string held(text.size(), '\0');
  return in.read(held.data(), static_cast<std::streamsize>(held.size())) && held == text;
}

// Replaces the file only when its bytes or permissions differ, so a start that changes
// nothing writes nothing (and file watchers of the desktop see no change).
bool writeFileAtomically(const fs::path& path, const std::string& text, mode_t mode) {
  if (alreadyHolds(path, text, mode)) return true;
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  if (chmod(temp.c_str(), mode) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    std::error_code ec;
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

}  // namespace

std::string desktopEntryText(const fs::path& executable, const std::string& name) {
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=" << name << "\n"
      << "Exec=" << quoteExecArgument(executable.string()) << "\n"
      << "Path=" << executable.parent_path().string() << "\n"
      << "Terminal=false\n";
  return out.str();
}

fs::path autostartEntryPath(const fs::path& executable, const fs::path& configHome) {
  return configHome / "autostart" / (executable.filename().string() + ".desktop");
}

bool registerAutostart(const fs::path& executable, const fs::path& configHome) {
  std::error_code ec;
  const fs::path entry = autostartEntryPath(executable, configHome);
  fs::create_directories(entry.parent_path(), ec);
  // Some desktops start only entries with the execute bit, as for the desktop shortcut.
  return writeFileAtomically(entry, desktopEntryText(executable, "岚舟文件工具箱"), 0755);
}

bool unregisterAutostart(const fs::path& executable, const fs::path& configHome) {
  std::error_code ec;
  fs::remove(autostartEntryPath(executable, configHome), ec);
  return !ec;
}

void placeDesktopShortcut(const fs::path& executable, const fs::path& desktopDir) {
  const fs::path local = executable.parent_path() / kDesktopEntryName;
  // Desktops refuse to launch entries without the execute bit.
  writeFileAtomically(local, desktopEntryText(executable, "岚舟文件工具箱"), 0755);
  const fs::path target = desktopDir / kDesktopEntryName;
  // A move that never replaces: link the new name, then drop the old one.
  if (link(local.c_str(), target.c_str()) == 0) unlink(local.c_str());
}

fs::path desktopFolder(const fs::path& home, const fs::path& configHome) {
  std::ifstream dirs(configHome / "user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    const std::string key = "XDG_DESKTOP_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return home / "Desktop";
}

fs::path homeFolder() {
  return envOr("HOME", "/tmp");
}

fs::path configHomeFolder() {
  return envOr("XDG_CONFIG_HOME", (homeFolder() / ".config").string());
}

int detectOsBits() {
  utsname info{};
  if (uname(&info) != 0) return 0;
  const std::string machine = info.machine;
  return machine.find("64") != std::string::npos ? 64 : 0;
}

}  // namespace lz
