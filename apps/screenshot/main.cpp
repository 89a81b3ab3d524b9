#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "common/DisplayHold.h"
#include "common/TerminationSignals.h"
#include "platform/linux/SingleInstance.h"
#include "screenshot/DozizApp.h"

// The screenshot tool stays resident without a window: its global keys select a region of the
// frozen screens (to the clipboard or a file) and pin the last capture above every window.
int main(int argc, char** argv) {
  lz::tools::DisplayHold display;
  QApplication app(argc, argv);
  display.release();
  QApplication::setApplicationName(QStringLiteral("doziz"));
  QApplication::setQuitOnLastWindowClosed(false);
  const QStringList arguments = QApplication::arguments().mid(1);

  lz::SingleInstance instance(QStringLiteral("lanzhou-doziz"));
  if (instance.anotherInstanceRunning(arguments)) return 0;
  lz::tools::quitCleanlyOnTerminationSignals();
  lz::tools::quitWithThePanel();

  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  lz::doziz::DozizApp tool(QApplication::applicationDirPath() + QStringLiteral("/config.ini"));
  QObject::connect(&instance, &lz::SingleInstance::messageReceived, &tool, &lz::doziz::DozizApp::handleArguments);
  QMetaObject::invokeMethod(
      &tool, [&tool, arguments] { tool.handleArguments(arguments); }, Qt::QueuedConnection);
  return QApplication::exec();
}
