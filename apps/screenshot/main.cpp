#include <xcb/xcb.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <chrono>
#include <thread>

#include "platform/linux/SingleInstance.h"
#include "screenshot/DozizApp.h"

// The screenshot tool stays resident without a window: its global keys select a region of the
// frozen screens (to the clipboard or a file) and pin the last capture above every window.
namespace {

// A busy X server may reset a connection that arrives while it is closing another client's, and
// Qt gives up at the first failure. Open one here, retrying for a moment, and hold it until Qt
// has its own. Null when there is no display to retry for (Qt then says why).
xcb_connection_t* reachDisplay() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    if (error == 0) return connection;
    xcb_disconnect(connection);
    if (error != XCB_CONN_ERROR) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * attempt));
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  xcb_connection_t* held = reachDisplay();
  QApplication app(argc, argv);
  if (held) xcb_disconnect(held);
  QApplication::setApplicationName(QStringLiteral("doziz"));
  QApplication::setQuitOnLastWindowClosed(false);
  const QStringList arguments = QApplication::arguments().mid(1);

  lz::SingleInstance instance(QStringLiteral("lanzhou-doziz"));
  if (instance.anotherInstanceRunning(arguments)) return 0;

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
