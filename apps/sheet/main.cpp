// Tabvelo: opens spreadsheets, filters and gathers their rows, exports the result.
#include <QApplication>
#include <QFileInfo>

#include "MainWindow.h"
#include "app/Translations.h"
#include "app/WidgetProbe.h"
#include "common/DisplayHold.h"
#include "common/TerminationSignals.h"
#include "platform/linux/SingleInstance.h"

int main(int argc, char** argv) {
  lz::tools::DisplayHold display;
  QApplication app(argc, argv);
  // The hold is released as soon as the QApplication exists, so it spans only that construction.
  display.release();
  QApplication::setApplicationName(QStringLiteral("Tabvelo"));

  // Paths are made absolute here: the running copy may have another working folder.
  QStringList files;
  for (const QString& argument : QApplication::arguments().mid(1))
    if (!argument.startsWith(QLatin1Char('-'))) files.append(QFileInfo(argument).absoluteFilePath());

  // The absolute paths are passed to the check; when it reports another running copy, this process
  // ends with status 0 before translations, the probe or any window are set up.
  lz::SingleInstance instance(QStringLiteral("lanzhou-tabvelo"));
  if (instance.anotherInstanceRunning(files)) return 0;

  lz::installQtTranslations(app);
  const auto probe = lz::WidgetProbe::startFromEnvironment();
  lz::tools::quitCleanlyOnTerminationSignals();

  tabvelo::MainWindow window;
  // Paths sent by a later start open in this window, which is then restored from minimized, raised
  // and focused.
  QObject::connect(&instance, &lz::SingleInstance::messageReceived, &window, [&window](const QStringList& message) {
    window.openFiles(message);
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  window.show();
  window.openFiles(files);
  return app.exec();
}
