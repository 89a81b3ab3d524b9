#include "shell/MainWindow.h"

namespace lz {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName("MainWindow");
  setWindowTitle(QStringLiteral("岚舟文件工具箱"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(441, 454);
}

}  // namespace lz
