#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "monitor/MonitorStrip.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace lz {

struct MonitorState;
class SystemInfo;

// The CPU graph: horizontal lines growing up from the bottom and the figure on top.
class CpuCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit CpuCanvas(QWidget* parent = nullptr);
  void showLoad(int cpuLoad);
  const QString& text() const { return m_text; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_hasLoad = false;
  int m_load = 0;
  QString m_text;
};

// The floating monitor strip: IP address, CPU graph, memory load and network speed. It only
// renders; MonitorStrip decides the figures and the timer's state, MonitorDocking the moves.
// Dragging it anywhere moves it. Deletes itself when closed.
class MonitorWindow : public QWidget {
  Q_OBJECT
 public:
  // `trim` asks for a pass over the working sets without blocking and returns its number.
  // `transparencyLevel` is the panel's step 0 … 5 at the moment the strip opens.
  MonitorWindow(int transparencyLevel, MonitorState& state, SystemInfo& system, std::function<std::uint64_t()> trim,
                QWidget* parent = nullptr);
  ~MonitorWindow() override;

  const MonitorStrip& strip() const { return m_strip; }
  // A trim pass has ended; the result of a finished trim is shown in the balloon.
  void trimFinished(const TrimReport& report);
  // The pointer has been over the strip (or the user dragged it): from now on it docks at the
  // screen edges, and it stays open when the pointer leaves the avatar.
  void keepOpen();
  bool keptOpen() const { return m_keptOpen; }

 signals:
  // The user put the strip here: dropped it after a drag, or it snapped to an edge under
  // the pointer.
  void placed(QPoint topLeft);
  // Sent once, when keepOpen() first takes effect.
  void keptOpenChanged();
  // The strip has closed (or is being destroyed without having been closed).
  void closed();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenu();
  void showTip(const QString& text);
  bool followDrag(QEvent* event);
  void onMonitorTick();
  void onMouseTick();
  void wakeMouseWatch();
  void startTrim();
  void render();
  void shutDown();

  MonitorStrip m_strip;
  bool m_keptOpen = false;
  bool m_shutDown = false;
  // A press of the left button anywhere on the strip, and whether it became a drag.
  bool m_pressed = false;
  bool m_dragging = false;
  QPoint m_pressPointer;
  QPoint m_pressPosition;
  QPoint m_placeAsked;  // where the program last moved the strip

  QLabel* m_ipLabel = nullptr;
  QPushButton* m_closeButton = nullptr;
  CpuCanvas* m_cpuCanvas = nullptr;
  QLabel* m_memoryLabel = nullptr;
  QLabel* m_memoryBar = nullptr;
  QLabel* m_netSpeedLabel = nullptr;
  QWidget* m_mouseHolder = nullptr;
  QTimer* m_monitorTimer = nullptr;
  QTimer* m_mouseTimer = nullptr;
  QLabel* m_tip = nullptr;
  QTimer* m_tipTimer = nullptr;
  QMenu* m_menu = nullptr;
};

}  // namespace lz
