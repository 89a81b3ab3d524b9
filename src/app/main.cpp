#include <QApplication>
#include <QFont>

#include "app/Application.h"
#include "app/Translations.h"
#include "app/WidgetProbe.h"
#include "platform/linux/FontFaces.h"

int main(int argc, char** argv) {
  lz::useRegularInterfaceFaceOnly();
  QApplication qtApp(argc, argv);
  lz::installQtTranslations(qtApp);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("lanzhou-toolbox"));
  QFont font(QStringLiteral("Noto Sans CJK SC"), 9);
  QApplication::setFont(font);

  // Tests only: a read-only port that tells where the controls are (see WidgetProbe.h).
  const auto probe = lz::WidgetProbe::startFromEnvironment();
  lz::Application app;
  if (!app.start()) return 0;
  return qtApp.exec();
}
