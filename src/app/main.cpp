#include <QApplication>
#include <QFont>

#include "app/Application.h"
#include "app/Translations.h"

int main(int argc, char** argv) {
  QApplication qtApp(argc, argv);
  lz::installQtTranslations(qtApp);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("lanzhou-toolbox"));
  QFont font(QStringLiteral("Noto Sans CJK SC"), 9);
  QApplication::setFont(font);

  lz::Application app;
  if (!app.start()) return 0;
  return qtApp.exec();
}
