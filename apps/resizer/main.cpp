// The picture resizer's window. Pictures given on the command line (a file manager's
// "open with") are added to the list; a second start hands its pictures to the running window.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "ResizerWindow.h"
#include "app/Translations.h"
#include "app/WidgetProbe.h"
#include "common/DisplayHold.h"
#include "common/TerminationSignals.h"
#include "platform/linux/SingleInstance.h"

int main(int argc, char** argv) {
  lz::tools::DisplayHold display;
  QApplication app(argc, argv);
  display.release();
  QApplication::setApplicationName(QStringLiteral("resizer"));
  lz::installQtTranslations(app);

  // Absolute paths: the running copy may have another working folder.
  QStringList paths;
  for (const auto& arg : app.arguments().mid(1)) paths << QFileInfo(arg).absoluteFilePath();

  lz::SingleInstance instance(QStringLiteral("lanzhou-resizer"));
  if (instance.anotherInstanceRunning(paths)) return 0;

  const auto probe = lz::WidgetProbe::startFromEnvironment();
  lz::tools::quitCleanlyOnTerminationSignals();
  lz::resizer::ResizerWindow window;
  window.show();
  window.addPaths(paths);
  QObject::connect(&instance, &lz::SingleInstance::messageReceived, &window, [&window](const QStringList& more) {
    window.addPaths(more);
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  return app.exec();
}
