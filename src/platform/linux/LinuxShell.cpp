#include "platform/linux/LinuxShell.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "platform/DesktopEntry.h"
#include "platform/Processes.h"

namespace lz {
namespace {

bool isWebUrl(const QUrl& url) { return url.scheme() == "http" || url.scheme() == "https"; }

}  // namespace

bool LinuxShell::open(const std::string& pathOrUrl) {
  if (pathOrUrl.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(pathOrUrl);
  if (path.is_absolute()) {
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return false;
    // A desktop entry is a shortcut even when it carries an execute bit: never run it as a program.
    if (fs::is_regular_file(status) && hasDesktopEntryExtension(pathOrUrl)) return startDesktopEntry(path);
    if (fs::is_regular_file(status) && access(pathOrUrl.c_str(), X_OK) == 0)
      return m_processes.startDetached({pathOrUrl}, path.parent_path().string());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(pathOrUrl)));
  }
  QUrl url(QString::fromStdString(pathOrUrl));
  if (!isWebUrl(url)) return false;
  return QDesktopServices::openUrl(url);
}

bool LinuxShell::startDesktopEntry(const std::filesystem::path& file) {
  const auto entry = readDesktopEntryFile(file);
  if (!entry) return false;
  if (entry->type == "Link") {
    const QUrl url(QString::fromStdString(entry->url));
    return (isWebUrl(url) || url.isLocalFile()) && QDesktopServices::openUrl(url);
  }
  if (!entry->type.empty() && entry->type != "Application") return false;
  std::vector<std::string> argv = desktopExecArgv(entry->exec);
  if (argv.empty()) return false;
  if (entry->terminal) argv.insert(argv.begin(), {"x-terminal-emulator", "-e"});
  return m_processes.startDetached(argv, entry->path);
}

}  // namespace lz
