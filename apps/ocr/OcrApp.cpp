/*
 * Wires up the resident text-recognition tool. The tray entry, the global key or a "--select"
 * message starts a region selection. The chosen picture is posted to an OcrWorker on m_thread, and
 * the answer comes back to showResult on the main thread for the result window. Each selection
 * takes a new request number, and only the answer carrying the latest number is shown, so a slow
 * recognition cannot overwrite a newer one. The worker is deleted when its thread finishes, and
 * the destructor waits for that.
 */
#include "OcrApp.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <cstdio>

#include "OcrText.h"
#include "OcrWorker.h"
#include "ResultWindow.h"
#include "common/RegionSelector.h"
#include "common/ToolTray.h"
#include "platform/linux/XcbHotkeys.h"

namespace lz::ocr {
namespace {

QIcon ocrIcon() {
  // Tray icon: a white bold character centred on a blue 32-pixel square.
  return tools::toolIcon(QColor(30, 120, 220), [](QPainter& painter) {
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("字"));
  });
}

}  // namespace

OcrApp::OcrApp(OcrConfig config) : m_config(std::move(config)) {
  m_keyPause = new tools::KeyPause(
      [this](bool off) {
        // m_hotkeys stays null until grabHotkey succeeds, so a pause before then does nothing.
        if (m_hotkeys) m_hotkeys->setSuspended(off);
      },
      this);
  m_worker = new OcrWorker;
  m_worker->moveToThread(&m_thread);
  // The worker has no parent so it can be moved to the thread; it is freed when the thread stops.
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  // Queued, because finished is emitted on the worker's thread and the window must be touched on
  // this one.
  connect(m_worker, &OcrWorker::finished, this, &OcrApp::showResult, Qt::QueuedConnection);
  m_thread.start();
  // Queued to the worker's thread, so the models load there at start instead of blocking this
  // thread.
  QMetaObject::invokeMethod(m_worker, &OcrWorker::warmUp, Qt::QueuedConnection);

  m_selector = new tools::RegionSelector(this);
  m_selector->setTitle(QStringLiteral("选择识别区域"));
  m_selector->setHint(QStringLiteral("拖动鼠标选择要识别文字的区域，回车或双击确认，Esc 取消"));
  connect(m_selector, &tools::RegionSelector::selected, this, &OcrApp::recognise);

  m_result = std::make_unique<ResultWindow>(m_config.translate);
  connect(m_result.get(), &ResultWindow::translateRequested, this, &OcrApp::openTranslation);

  m_tray = new tools::ToolTray(ocrIcon(), QStringLiteral("文字识别 (%1)").arg(QString::fromStdString(m_config.hotkey)),
                               this);
  auto* select = new QAction(QStringLiteral("文字识别"), m_tray->menu());
  // The entry goes before the menu's first action; on an empty menu, value(0) gives null and the
  // action is appended.
  m_tray->menu()->insertAction(m_tray->menu()->actions().value(0), select);
  connect(select, &QAction::triggered, this, &OcrApp::startSelection);
  connect(m_tray, &tools::ToolTray::activated, this, &OcrApp::startSelection);
}

OcrApp::~OcrApp() {
  m_thread.quit();
  m_thread.wait();
}

bool OcrApp::grabHotkey() {
  std::string refused;
  const Hotkey key = usableHotkey(m_config.hotkey, refused);
  // A refused text is reported on stderr and in a box that deletes itself when closed. The stored
  // hotkey becomes the default, so the key named later is the one actually grabbed.
  if (!refused.empty()) {
    std::fprintf(stderr, "dedud: %s\n", refused.c_str());
    // Said where the person who edited the file looks; the tool goes on with the default.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("文字识别"), QString::fromStdString(refused));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    m_config.hotkey = kDefaultHotkey;
  }
  if (key.virtualKey == 0) return false;  // switched off
  m_hotkeys = std::make_unique<XcbHotkeys>();
  m_hotkeys->setHandler([this](int) { startSelection(); });
  // A result of 0 from registerHotkey means the grab failed.
  if (m_hotkeys->registerHotkey(key.modifiers, key.virtualKey) == 0) {
    std::fprintf(stderr, "dedud: %s cannot be grabbed (another program holds it, or there is no X display)\n",
                 m_config.hotkey.c_str());
    return false;
  }
  return true;
}

void OcrApp::handleMessage(const QStringList& arguments) {
  if (m_keyPause->handle(arguments)) return;
  if (arguments.contains(QStringLiteral("--select"))) startSelection();
}

void OcrApp::startSelection() {
  // One selection at a time: a second key press while it is open does nothing.
  if (!m_selector->isActive() && !m_selector->start()) std::fprintf(stderr, "dedud: the screens could not be read\n");
}

void OcrApp::recognise(const QImage& picture, const QRect& region) {
  // Numbered before any work, so an answer to an earlier selection no longer matches
  // m_lastRequest.
  const quint64 request = ++m_lastRequest;
  m_result->showBusy();
  // Beside the region when there is room, on the screen where it was taken.
  if (QScreen* screen = QGuiApplication::screenAt(region.center())) {
    const QRect area = screen->availableGeometry();
    // The window goes 8 px below the region. If that runs past the screen's bottom, it goes above
    // the region with a 40 px gap, but not above the screen's top. x is clamped so the window
    // stays on screen. For example, with the region bottom at 1000, a window height of 300 and the
    // area bottom at 1079, 1008+300 exceeds 1079, so y becomes region.top-340.
    QPoint at(region.left(), region.bottom() + 8);
    if (at.y() + m_result->height() > area.bottom())
      at.setY(std::max(area.top(), region.top() - m_result->height() - 40));
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_result->width())));
    m_result->move(at);
  }
  m_result->show();
  m_result->raise();
  m_result->activateWindow();
  QMetaObject::invokeMethod(
      m_worker, [worker = m_worker, request, picture] { worker->recognise(request, picture); }, Qt::QueuedConnection);
}

void OcrApp::showResult(quint64 request, const QString& text, const QString& error) {
  if (request != m_lastRequest) return;  // a newer selection is on its way
  if (!error.isEmpty())
    m_result->showError(error);
  else
    m_result->showText(text);
}

void OcrApp::openTranslation(const QString& text) {
  // Blank text opens nothing. The URL from translateUrl must already be fully encoded, because
  // StrictMode parsing rejects stray characters.
  if (text.trimmed().isEmpty()) return;
  const std::string url = translateUrl(m_config.translateUrl, text.toStdString());
  QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode));
}

}  // namespace lz::ocr
