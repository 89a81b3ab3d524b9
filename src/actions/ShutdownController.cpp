/*
 * Connects the main window's shutdown button and countdown label to a ShutdownTimer and drives it
 * with two Qt timers: a repeating display timer that polls the timer while a shutdown is pending,
 * and a single-shot pause timer that opens CountdownWindow once the target is reached. Both
 * dialogs are created on demand and delete themselves on close. Every state change ends in
 * refreshMainControls.
 */
#include "actions/ShutdownController.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "actions/ShutdownWindow.h"
#include "platform/Platform.h"
#include "platform/Ui.h"

namespace lz {
namespace {

constexpr int kDisplayRefreshMs = 200;

// Keeps a dialog scope for as long as the window it belongs to exists.
class DialogScopeHolder : public QObject {
 public:
  // The holder is parented to the window, so Qt destroys it, and with it the scope, when the
  // window is deleted on close.
  DialogScopeHolder(DialogScope scope, QObject* window) : QObject(window), m_scope(std::move(scope)) {}

 private:
  DialogScope m_scope;
};

}  // namespace

// Either control may be missing under its object name; each use below checks for null.
ShutdownController::ShutdownController(QWidget& mainWindow, Platform& platform, DialogScopeFactory dialogs,
                                       std::function<void()> closeMainWindow)
    : QObject(&mainWindow),
      m_mainWindow(&mainWindow),
      m_button(mainWindow.findChild<QAbstractButton*>("ShutdownButton")),
      m_label(mainWindow.findChild<QLabel*>("ShutdownCountdownLabel")),
      m_ui(*platform.ui),
      m_dialogs(std::move(dialogs)),
      m_closeMainWindow(std::move(closeMainWindow)),
      m_timer(*platform.clock, *platform.processes),
      m_displayTimer(new QTimer(this)),
      m_pauseTimer(new QTimer(this)) {
  // The default captures the main window as a QPointer and does nothing once that window is gone.
  if (!m_closeMainWindow)
    m_closeMainWindow = [window = m_mainWindow] {
      if (window) window->close();
    };
  connect(m_displayTimer, &QTimer::timeout, this, &ShutdownController::displayTick);
  m_pauseTimer->setSingleShot(true);
  connect(m_pauseTimer, &QTimer::timeout, this, &ShutdownController::openCountdownWindow);
  if (m_button) connect(m_button, &QAbstractButton::clicked, this, &ShutdownController::openShutdownWindow);
  if (m_label) m_label->installEventFilter(this);
  m_watchedLabel = m_label;
  refreshMainControls();
}

// A window already closed has deleted itself and left its QPointer null, so only windows still
// open are deleted here.
ShutdownController::~ShutdownController() {
  delete m_window;
  delete m_countdown;
}

ShutdownWindow* ShutdownController::shutdownWindow() const {
  return m_window;
}

CountdownWindow* ShutdownController::countdownWindow() const {
  return m_countdown;
}

bool ShutdownController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_watchedLabel && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    openShutdownWindow();
  return QObject::eventFilter(watched, event);
}

void ShutdownController::keepDialogScopeWhileOpen(QObject* window) {
  new DialogScopeHolder(openDialogScope(m_dialogs), window);
}

void ShutdownController::openShutdownWindow() {
  // Only one ShutdownWindow exists at a time; a second click raises the open one.
  if (m_window) {
    m_window->activateWindow();
    return;
  }
  m_window = new ShutdownWindow(m_timer, m_mainWindow);
  // Deleting on close clears m_window, so the next open builds a fresh window that reads
  // boxTextsOnOpen again.
  m_window->setAttribute(Qt::WA_DeleteOnClose);
  m_window->setWindowModality(Qt::ApplicationModal);
  keepDialogScopeWhileOpen(m_window);
  connect(m_window, &ShutdownWindow::setClicked, this, &ShutdownController::setClicked);
  connect(m_window, &ShutdownWindow::cancelClicked, this, [this] {
    cancel();
    m_window->close();
  });
  connect(m_window, &ShutdownWindow::nowClicked, this, [this] {
    m_window->close();
    shutDownNow();
  });
  m_window->show();
}

// A refused entry keeps the window open with the offending box reset to 0 and leaves the timer's
// state unchanged. An accepted one stops a running final pause, so setting a new time during those
// five seconds goes back to counting. It also ticks at once, so the label is current before the
// first 200 ms interval.
void ShutdownController::setClicked() {
  const auto result = m_timer.set(m_window->boxTexts());
  if (!result.accepted) {
    m_window->resetBox(result.refusedField);
    m_ui.messageBox(result.message);
    return;
  }
  m_pauseTimer->stop();
  m_displayTimer->start(kDisplayRefreshMs);
  displayTick();
  m_window->close();
}

void ShutdownController::cancel() {
  m_timer.cancel();
  m_displayTimer->stop();
  m_pauseTimer->stop();
  refreshMainControls();
}

void ShutdownController::shutDownNow() {
  m_displayTimer->stop();
  m_pauseTimer->stop();
  m_timer.shutDownNow(m_closeMainWindow);
  refreshMainControls();
}

void ShutdownController::displayTick() {
  // This is true only on the tick that reaches the target. The display then stops and the pause
  // starts, and the label stays visible because the phase is not Idle.
  if (m_timer.displayTick()) {
    m_displayTimer->stop();
    // The pause runs on a timer, so the panel keeps answering meanwhile.
    m_pauseTimer->start(m_finalPauseMs);
  }
  refreshMainControls();
}

void ShutdownController::openCountdownWindow() {
  // No window opens when the phase left FinalPause meanwhile.
  if (!m_timer.beginFinalCountdown()) return;
  m_countdown = new CountdownWindow(m_timer, m_mainWindow);
  m_countdown->setAttribute(Qt::WA_DeleteOnClose);
  m_countdown->setWindowModality(Qt::ApplicationModal);
  keepDialogScopeWhileOpen(m_countdown);
  connect(m_countdown, &CountdownWindow::cancelClicked, this, [this] {
    cancel();
    m_countdown->close();
  });
  connect(m_countdown, &CountdownWindow::reachedZero, this, [this] {
    m_countdown->close();
    shutDownNow();
  });
  m_countdown->show();
}

void ShutdownController::refreshMainControls() {
  if (m_button) m_button->setText(QString::fromUtf8(m_timer.buttonCaption()));
  if (m_label) {
    m_label->setText(QString::fromStdString(m_timer.remainLabelText()));
    m_label->setVisible(m_timer.pending());
  }
}

}  // namespace lz
