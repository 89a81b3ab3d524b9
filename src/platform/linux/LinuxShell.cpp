#include "platform/linux/LinuxShell.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

#include "platform/Processes.h"

namespace lz {

bool LinuxShell::open(const std::string& pathOrUrl) {
  if (pathOrUrl.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path(pathOrUrl);
  if (path.is_absolute()) {
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) return false;
    if (fs::is_regular_file(status) && access(pathOrUrl.c_str(), X_OK) == 0)
      return m_processes.startDetached({pathOrUrl}, path.parent_path().string());
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(pathOrUrl)));
  }
  QUrl url(QString::fromStdString(pathOrUrl));
  if (url.scheme() != "http" && url.scheme() != "https") return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace lz
