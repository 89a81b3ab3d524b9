#include <QApplication>
#include <QFont>
#include <filesystem>
#include <thread>

#include "app/Application.h"
#include "app/Translations.h"
#include "app/WidgetProbe.h"
#include "platform/linux/FontFaces.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TerminationSignals.h"
#include "shell/DesktopIntegration.h"

int main(int argc, char** argv) {
  // fontconfig reads its configuration and caches on a second core while Qt connects to the
  // display; nothing asks for a font before the window is built.
  std::thread fontSetup(lz::useRegularInterfaceFaceOnly);
  QApplication qtApp(argc, argv);
  fontSetup.join();
  lz::installQtTranslations(qtApp);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("lanzhou-toolbox"));
  QFont font(QStringLiteral("Noto Sans CJK SC"), 9);
  QApplication::setFont(font);

  // A copy already running is asked to show its panel; this one ends at once without touching
  // any file.
  lz::SingleInstance instance(QStringLiteral("lanzhou-toolbox"));
  if (instance.anotherInstanceRunning({QStringLiteral("show")})) return 0;

  // The tools this copy starts end with it, however it ends (see quitWithThePanel of the tools).
  qputenv("LZ_PANEL_PID", QByteArray::number(QCoreApplication::applicationPid()));

  // Tests only: a read-only port that tells where the controls are (see WidgetProbe.h).
  const auto probe = lz::WidgetProbe::startFromEnvironment(lz::WidgetProbe::Answers::AfterStart);
  lz::LinuxPlatform platform;
  const std::filesystem::path executable = QCoreApplication::applicationFilePath().toStdString();
  const std::filesystem::path configHome = lz::configHomeFolder();
  lz::Application app(
      {platform.services(), platform.hotkeys(), platform.mouseWatch(), platform.keySender(),
       [&platform](QWidget* owner) { platform.setDialogOwner(owner); }},
      {executable.parent_path(), executable, configHome, lz::desktopFolder(lz::homeFolder(), configHome)});
  QObject::connect(&instance, &lz::SingleInstance::messageReceived, &app, [&app](const QStringList& message) {
    if (message.contains(QStringLiteral("show"))) app.showPanel();
  });
  lz::onTerminationSignals([&app] { app.quitOnSignal(); });
  app.start();
  if (probe) probe->markStarted();
  return qtApp.exec();
}
