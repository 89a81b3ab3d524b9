#include <QApplication>

#include "shell/MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  lz::MainWindow window;
  window.show();
  return app.exec();
}
