/*
 * Copies the updater carried as a Qt resource to the updater path under the run directory,
 * creating its folders first. QSaveFile writes into a temporary and replaces the old copy only on
 * commit, so the target is either the old file or the complete new one, with mode 0755.
 */
#include "updater/UpdaterDeployment.h"

#include <QFile>
#include <QSaveFile>
#include <mutex>

#include "net/VersionCheck.h"

// The resource is compiled into a static library, so it has to be registered by hand.
static void registerUpdaterResource() {
  // call_once registers the resource a single time, however often or from whichever threads
  // deployUpdater is called.
  static std::once_flag once;
  std::call_once(once, [] { Q_INIT_RESOURCE(updater); });
}

namespace lz {

bool deployUpdater(const std::filesystem::path& runDir) {
  registerUpdaterResource();
  QFile carried(QStringLiteral(":/updater/更新.exe"));
  if (!carried.open(QIODevice::ReadOnly)) return false;
  const std::filesystem::path target = updaterPath(runDir);
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);

  QSaveFile file(QString::fromStdString(target.string()));
  // A failed open or short write returns without commit, so the existing file is left as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(carried.readAll()) != carried.size()) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
  // Commit puts the new file in place; false when that fails, as when the running updater keeps
  // its file busy.
  return file.commit();
}

}  // namespace lz
