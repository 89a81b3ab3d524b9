#include "platform/linux/FirstFrame.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace lz {

namespace {

// Ends the wait at the window's first expose; the widget paints during that same event.
class ExposeWatch : public QObject {
 public:
  ExposeWatch(QWindow& window, QEventLoop& loop) : m_window(window), m_loop(loop) { window.installEventFilter(this); }
  ~ExposeWatch() override { m_window.removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window && event->type() == QEvent::Expose && m_window.isExposed()) m_loop.quit();
    return false;
  }

 private:
  QWindow& m_window;
  QEventLoop& m_loop;
};

void flushToServer() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->connection()) xcb_flush(x11->connection());
}

}  // namespace

void showFirstFrame(QWidget& window, int limitMs) {
  QWindow* handle = window.windowHandle();
  if (!handle || !window.isVisible()) return;
  // The map request goes out now, not when the event loop next blocks.
  flushToServer();
  if (!handle->isExposed()) {
    QEventLoop loop;
    ExposeWatch watch(*handle, loop);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  }
  flushToServer();
}

}  // namespace lz
