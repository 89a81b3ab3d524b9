/*
 * Starts the file-search window. It parses --root and --index, hands the arguments to an already
 * running copy if there is one, then chooses where the index and settings files live and opens the
 * window with a tray icon. The single-instance check comes after parser.process, so --help still
 * prints and exits. It comes before any file is prepared or the window is built, so a second start
 * returns 0 without touching either.
 */
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>

#include "common/DisplayHold.h"
#include "common/ToolTray.h"
#include "finder/FinderWindow.h"
#include "platform/linux/SingleInstance.h"

namespace {

// Files beside the program, as the tool keeps them; a read-only install folder falls back to
// the user's own folders.
QString besideProgram(const QString& name, QStandardPaths::StandardLocation fallback) {
  // If the program's folder is writable, the file goes beside the program. Otherwise it goes in a
  // subfolder of the fallback location, which is created when missing and limited to the owner's
  // read, write and search bits.
  const QString dir = QCoreApplication::applicationDirPath();
  if (::access(QFile::encodeName(dir).constData(), W_OK) == 0) return dir + QLatin1Char('/') + name;
  const QString other = QStandardPaths::writableLocation(fallback) + QStringLiteral("/lanzhou-everything");
  QDir().mkpath(other);
  QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return other + QLatin1Char('/') + name;
}

}  // namespace

int main(int argc, char* argv[]) {
  lz::finder::returnLargeBlocksWhenFreed();
  lz::tools::DisplayHold display;
  QApplication app(argc, argv);
  display.release();
  QApplication::setApplicationName(QStringLiteral("Everything"));
  QApplication::setQuitOnLastWindowClosed(true);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("文件名即时搜索：为所有本地磁盘建立索引，输入即出结果。\n"
                     "Instant file-name search over every local disk."));
  parser.addHelpOption();
  QCommandLineOption root(QStringLiteral("root"),
                          QStringLiteral("Index only this folder instead of every local disk (tests, benchmarks)."),
                          QStringLiteral("DIR"));
  QCommandLineOption index(QStringLiteral("index"),
                           QStringLiteral("Keep the index in this file instead of Everything.idx beside the program."),
                           QStringLiteral("FILE"));
  parser.addOption(root);
  parser.addOption(index);
  parser.process(app);

  // Every start of the tool (each F4 in the panel) lands here: a running copy is brought to
  // the front instead.
  lz::SingleInstance instance(QStringLiteral("lanzhou-everything"));
  // The running copy receives this start's arguments; this process exits with 0.
  if (instance.anotherInstanceRunning(app.arguments())) return 0;

  lz::finder::FinderSettings settings;
  // A relative folder is made absolute against the working directory at start.
  if (parser.isSet(root)) settings.root = QFileInfo(parser.value(root)).absoluteFilePath();
  settings.indexFile = parser.isSet(index)
                           ? QFileInfo(parser.value(index)).absoluteFilePath()
                           : besideProgram(QStringLiteral("Everything.idx"), QStandardPaths::CacheLocation);
  settings.configFile = besideProgram(QStringLiteral("Everything.ini"), QStandardPaths::ConfigLocation);
  // The second argument is true only when the default location was chosen, not a file given with
  // --index.
  lz::finder::prepareIndexLocation(settings.indexFile.toStdString(), !parser.isSet(index));
  lz::finder::keepConfigPrivate(settings.configFile);

  lz::finder::FinderWindow window(settings);
  // A later start and a click on the tray icon both bring the same window forward.
  QObject::connect(&instance, &lz::SingleInstance::messageReceived, &window, &lz::finder::FinderWindow::bringToFront);
  lz::tools::ToolTray tray(app.style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Everything"));
  QObject::connect(&tray, &lz::tools::ToolTray::activated, &window, &lz::finder::FinderWindow::bringToFront);
  window.show();
  window.bringToFront();
  return app.exec();
}
