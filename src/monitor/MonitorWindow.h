#pragma once

#include <QWidget>
#include <functional>

#include "monitor/MonitorStrip.h"

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace lz {

struct AppState;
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
// Deletes itself when closed.
class MonitorWindow : public QWidget {
  Q_OBJECT
 public:
  // `trim` starts emptying all working sets without blocking.
  MonitorWindow(AppState& app, MonitorState& state, SystemInfo& system, std::function<void()> trim,
                QWidget* parent = nullptr);
  ~MonitorWindow() override;

  const MonitorStrip& strip() const { return m_strip; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenu();
  void showTip();
  void onMonitorTick();
  void onMouseTick();
  void wakeMouseWatch();
  void startTrim();
  void render();
  void shutDown();

  AppState& m_app;
  MonitorStrip m_strip;
  bool m_shutDown = false;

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
  QMenu* m_menu = nullptr;
};

}  // namespace lz
