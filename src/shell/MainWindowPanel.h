#pragma once

#include "shell/Panel.h"

class QTimer;

namespace lz {

class MainWindow;

// The main window as the panel rules see it, with the half-second window timer.
class MainWindowPanel final : public PanelWindow {
 public:
  MainWindowPanel(MainWindow& window, QTimer& windowTimer) : m_window(window), m_timer(windowTimer) {}

  Rect frame() const override;
  void moveTo(int left, int top) override;
  bool isShown() const override;
  void setShown(bool shown) override;
  bool isMinimised() const override;
  void showNormal() override;
  void minimise() override;
  void setWindowTimerRunning(bool running) override;
  bool isProgramWindowAt(int x, int y) const override;

 private:
  MainWindow& m_window;
  QTimer& m_timer;
  bool m_minimised = false;
};

}  // namespace lz
