// The yardstick of the start-up benchmark: the smallest Qt Widgets program that shows a window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("你好，世界"));
  window.setWindowTitle(QStringLiteral("bare window"));
  window.resize(320, 200);
  window.show();
  return app.exec();
}
