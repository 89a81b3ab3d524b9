#include "tools/ToolArchives.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QResource>
#include <QString>
#include <mutex>

#include "net/VersionCheck.h"
#include "updater/UpdaterDeployment.h"

// The updater's resource lives in a static library; registering it twice is harmless.
static void registerUpdaterResource() {
  static std::once_flag once;
  std::call_once(once, [] { Q_INIT_RESOURCE(updater); });
}

namespace lz {

ArchiveSource carriedToolArchives() {
  return [](std::string_view archive) -> std::optional<std::span<const std::uint8_t>> {
    const QResource resource(QStringLiteral(":/tools/") + QString::fromUtf8(archive.data(), archive.size()));
    // Stored uncompressed on purpose: the bytes are used where they lie, without a copy.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return std::nullopt;
    return std::span<const std::uint8_t>(resource.data(), static_cast<std::size_t>(resource.size()));
  };
}

bool writeUpdaterWhenChanged(const std::filesystem::path& runDir) {
  registerUpdaterResource();
  const QResource carried(QStringLiteral(":/updater/更新.exe"));
  const std::string path = updaterPath(runDir).string();
  QFile present(QString::fromStdString(path));
  // The file is stamped with the carried updater's time when written: the same size and that
  // stamp need no reading at all; anything else is compared byte for byte.
  const qint64 stamp = carried.lastModified().toSecsSinceEpoch();
  const bool sameSize = carried.isValid() && present.size() == carried.uncompressedSize();
  if (sameSize && stamp > 0 && present.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch() == stamp)
    return true;
  const bool same = sameSize && present.open(QIODevice::ReadOnly) && present.readAll() == carried.uncompressedData();
  present.close();
  if (!same && !deployUpdater(runDir)) return false;
  if (stamp > 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(stamp), 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  return true;
}

}  // namespace lz
