#pragma once

#include <functional>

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
  // Visible to the user, so its geometry is kept and the avatar hover followed.
  bool watched() const { return m_watched; }
  // Runs when the window stops being watched, while it still stands where the user left it.
  void setWatchEndHandler(std::function<void()> handler) { m_watchEnds = std::move(handler); }

 private:
  MainWindow& m_window;
  QTimer& m_timer;
  bool m_minimised = false;
  bool m_watched = true;  // from the start, as the window is shown
  std::function<void()> m_watchEnds;
};

}  // namespace lz
