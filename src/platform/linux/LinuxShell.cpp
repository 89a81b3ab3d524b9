/*
 * Opens an absolute path according to its file kind, or an http or https address. Folders and
 * documents go to the desktop's default handler as file URIs built from the raw bytes. Programs
 * are started directly. Desktop entries run only when trusted, through `startDesktopEntry`, which
 * opens Link entries or starts the Exec line through the process port.
 */
#include "platform/linux/LinuxShell.h"

#include <QDesktopServices>
#include <QMimeType>
#include <QUrl>
#include <filesystem>

#include "platform/DesktopEntry.h"
#include "platform/FileUri.h"
#include "platform/Processes.h"
#include "workspace/FileKind.h"

namespace lz {
namespace {

bool isWebUrl(const QUrl& url) {
  return url.scheme() == "http" || url.scheme() == "https";
}

}  // namespace

bool LinuxShell::open(const std::string& pathOrUrl) {
  if (pathOrUrl.empty()) return false;
  const std::filesystem::path path(pathOrUrl);
  if (path.is_absolute()) {
    switch (fileKindOf(pathOrUrl, *this)) {
      case FileKind::Missing:
        return false;
      case FileKind::Folder:
      case FileKind::Document:
        // Percent-encoded from the bytes: a QString of a non-UTF-8 name would carry U+FFFD instead.
        return QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(fileUriFromPath(pathOrUrl))));
      case FileKind::Program:
        // A program runs with its own folder as its working directory.
        return m_processes.startDetached({pathOrUrl}, path.parent_path().string());
      case FileKind::DesktopEntry:
        // A launcher nobody trusted yet never runs from here: the caller asks the user first.
        return isTrustedDesktopEntry(path, applicationFolders()) && startDesktopEntry(path);
    }
    return false;
  }
  QUrl url(QString::fromStdString(pathOrUrl));
  // Relative paths and every scheme other than http and https are refused.
  if (!isWebUrl(url)) return false;
  return QDesktopServices::openUrl(url);
}

std::string LinuxShell::contentType(const std::string& path) {
  const QMimeType type = m_mimes.mimeTypeForFile(QString::fromStdString(path));
  // An empty string is returned when no valid type is found.
  return type.isValid() ? type.name().toStdString() : std::string{};
}

bool LinuxShell::startDesktopEntry(const std::filesystem::path& file) {
  const auto entry = readDesktopEntryFile(file);
  if (!entry) return false;
  if (entry->type == "Link") {
    const QUrl url(QString::fromStdString(entry->url));
    // Link entries open only web addresses or local files; any other scheme is refused.
    return (isWebUrl(url) || url.isLocalFile()) && QDesktopServices::openUrl(url);
  }
  // An entry with no Type is treated as an Application.
  if (!entry->type.empty() && entry->type != "Application") return false;
  std::vector<std::string> argv = desktopExecArgv(entry->exec);
  if (argv.empty()) return false;
  // Entries marked Terminal run inside `x-terminal-emulator -e`, placed before the entry's own
  // arguments.
  if (entry->terminal) argv.insert(argv.begin(), {"x-terminal-emulator", "-e"});
  return m_processes.startDetached(argv, entry->path);
}

}  // namespace lz
