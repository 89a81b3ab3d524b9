#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "actions/ShutdownTimer.h"
#include "platform/DialogScope.h"

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;

namespace lz {

struct Platform;
class Ui;
class ShutdownWindow;
class CountdownWindow;

// The shutdown timer on the main window: ShutdownButton ("关" / "定") and
// ShutdownCountdownLabel open ShutdownWindow; the label counts down while a shutdown is
// pending; at the target a five-second pause, then CountdownWindow, then the shutdown.
class ShutdownController : public QObject {
  Q_OBJECT
 public:
  // `closeMainWindow` ends the program before the machine is powered off; by default the
  // main window is closed.
  ShutdownController(QWidget& mainWindow, Platform& platform, DialogScopeFactory dialogs = {},
                     std::function<void()> closeMainWindow = {});
  ~ShutdownController() override;

  void openShutdownWindow();
  const ShutdownTimer& timer() const { return m_timer; }
  ShutdownWindow* shutdownWindow() const;
  CountdownWindow* countdownWindow() const;
  // The pause before the final countdown (five seconds); tests shorten it.
  void setFinalPauseMs(int ms) { m_finalPauseMs = ms; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setClicked();
  void cancel();
  void shutDownNow();
  void displayTick();
  void openCountdownWindow();
  void refreshMainControls();
  void keepDialogScopeWhileOpen(QObject* window);

  QPointer<QWidget> m_mainWindow;
  QPointer<QAbstractButton> m_button;
  QPointer<QLabel> m_label;
  const QObject* m_watchedLabel = nullptr;  // compared only: valid even while the label is being destroyed
  Ui& m_ui;
  DialogScopeFactory m_dialogs;
  std::function<void()> m_closeMainWindow;
  ShutdownTimer m_timer;
  QTimer* m_displayTimer = nullptr;
  QTimer* m_pauseTimer = nullptr;
  int m_finalPauseMs = 5000;
  QPointer<ShutdownWindow> m_window;
  QPointer<CountdownWindow> m_countdown;
};

}  // namespace lz
