#include "monitor/MonitorWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/AppState.h"
#include "monitor/MonitorDocking.h"
#include "platform/SystemInfo.h"

namespace lz {
namespace {

constexpr int kMouseTimerPeriodMs = 10;
constexpr int kTipShownMs = 5000;
const QColor kBackground(45, 50, 58);
const QColor kCpuLineColour(137, 206, 73);
const QColor kTextColour(235, 235, 235);

const char* const kStyleSheet = R"(
  #MonitorBackground { background-color: rgb(45, 50, 58); }
  #MonitorIpCaption, #MonitorIpLabel { color: rgb(200, 205, 210); font-size: 10px; }
  #MemoryLabel, #NetSpeedLabel { color: rgb(235, 235, 235); font-size: 11px; }
  #MemoryBar { background-color: rgb(255, 168, 38); }
  #MonitorCloseButton { border: none; padding: 0px; background: transparent; color: rgb(200, 205, 210);
                        font-size: 11px; }
  #MonitorCloseButton:hover { background-color: rgb(200, 60, 60); color: white; }
)";

QString toQt(const std::string& text) {
  return QString::fromStdString(text);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(place);
  return label;
}

int screenWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 1 << 20;
}

}  // namespace

CpuCanvas::CpuCanvas(QWidget* parent) : QWidget(parent) {}

void CpuCanvas::showLoad(int cpuLoad) {
  if (m_hasLoad && cpuLoad == m_load) return;
  m_hasLoad = true;
  m_load = cpuLoad;
  m_text = toQt(cpuText(cpuLoad));
  update();
}

void CpuCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  if (!m_hasLoad) return;
  constexpr int kLineEnd = 42;
  painter.setPen(kCpuLineColour);
  for (int row : cpuLineRows(m_load)) painter.drawLine(0, row, kLineEnd, row);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  // A dark shadow keeps the figure readable over the green lines.
  painter.setPen(kBackground);
  painter.drawText(rect().translated(1, 1), Qt::AlignLeft | Qt::AlignTop, m_text);
  painter.setPen(kTextColour);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, m_text);
}

MonitorWindow::MonitorWindow(AppState& app, MonitorState& state, SystemInfo& system, std::function<void()> trim,
                             QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_app(app),
      m_strip(state, system, std::move(trim)) {
  setObjectName("MonitorWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(183, 52);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(33, 37, 43));
  setPalette(palette);
  setAutoFillBackground(true);
  setStyleSheet(kStyleSheet);

  m_app.monitorWindowOpen = true;
  buildControls();
  buildMenu();
  setWindowOpacity(monitorOpacity(m_app.transparencyLevel));
  m_ipLabel->setText(toQt(monitorIpText(system.ipv4Addresses())));
  m_monitorTimer->start(m_strip.period());
  m_mouseTimer->start(kMouseTimerPeriodMs);
  showTip();
}

MonitorWindow::~MonitorWindow() {
  shutDown();
}

void MonitorWindow::buildControls() {
  makeLabel(this, "MonitorBackground", {0, 13, 184, 39});
  makeLabel(this, "MonitorIpCaption", {24, -1, 40, 12}, QStringLiteral("本机IP："));
  m_ipLabel = makeLabel(this, "MonitorIpLabel", {66, -1, 88, 12}, QStringLiteral("标签"));

  m_closeButton = new QPushButton(QStringLiteral("×"), this);
  m_closeButton->setObjectName("MonitorCloseButton");
  m_closeButton->setGeometry(164, 0, 16, 12);
  m_closeButton->setFocusPolicy(Qt::NoFocus);
  connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

  m_cpuCanvas = new CpuCanvas(this);
  m_cpuCanvas->setObjectName("CpuCanvas");
  m_cpuCanvas->setGeometry(0, 12, 42, 40);

  m_memoryLabel = makeLabel(this, "MemoryLabel", {42, 13, 50, 35}, toQt(m_strip.memoryText()));
  m_memoryLabel->setAlignment(Qt::AlignCenter);
  m_memoryLabel->installEventFilter(this);
  m_memoryBar = makeLabel(this, "MemoryBar", {42, 47, m_strip.memoryBarWidth(), 5});
  m_netSpeedLabel = makeLabel(this, "NetSpeedLabel", {107, 13, 77, 35}, toQt(m_strip.netSpeedText()));
  m_netSpeedLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_netSpeedLabel->installEventFilter(this);

  m_mouseHolder = new QWidget(this);
  m_mouseHolder->setObjectName("MonitorMouseHolder");
  m_mouseHolder->setGeometry(92, 12, 15, 36);

  // The animation runs at 1-2 ms, which needs a precise timer.
  m_monitorTimer = new QTimer(this);
  m_monitorTimer->setObjectName("MonitorTimer");
  m_monitorTimer->setTimerType(Qt::PreciseTimer);
  connect(m_monitorTimer, &QTimer::timeout, this, &MonitorWindow::onMonitorTick);

  m_mouseTimer = new QTimer(m_mouseHolder);
  m_mouseTimer->setObjectName("MonitorMouseTimer");
  connect(m_mouseTimer, &QTimer::timeout, this, &MonitorWindow::onMouseTick);
}

void MonitorWindow::buildMenu() {
  m_menu = new QMenu(this);
  m_menu->setObjectName("MonitorMenu");
  connect(m_menu->addAction(QStringLiteral("清理内存")), &QAction::triggered, this, &MonitorWindow::startTrim);
  connect(m_menu->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QWidget::close);
}

void MonitorWindow::showTip() {
  m_tip = new QLabel(QStringLiteral("双击清理内存"), this, Qt::ToolTip);
  m_tip->setObjectName("MonitorTip");
  m_tip->setStyleSheet(
      "QLabel { background-color: rgb(255, 255, 225); color: black; border: 1px solid gray;"
      " padding: 2px 4px; }");
  m_tip->adjustSize();
  m_tip->move(QCursor::pos() + QPoint(8, 16));
  m_tip->show();
  QTimer::singleShot(kTipShownMs, m_tip, &QWidget::hide);
}

// The pointer watch pauses while its ticks would change nothing; the window system reports
// what can end that rest.
bool MonitorWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::WindowStateChange:
      wakeMouseWatch();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool MonitorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_memoryLabel && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    startTrim();
    return true;
  }
  if (watched == m_netSpeedLabel && event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton) {
      m_menu->popup(press->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MonitorWindow::closeEvent(QCloseEvent* event) {
  shutDown();
  event->accept();
}

void MonitorWindow::onMonitorTick() {
  int period = m_strip.period();
  m_strip.tick();
  if (m_strip.period() != period) m_monitorTimer->start(m_strip.period());
  render();
}

void MonitorWindow::onMouseTick() {
  if (isMinimized() || isMaximized()) {
    m_mouseTimer->stop();
    return;
  }
  const QPoint pointer = QCursor::pos();
  const QRect frame = frameGeometry();
  MonitorMouseStep step = monitorMouseStep({pointer.x(), pointer.y()},
                                           {frame.x(), frame.y(), frame.width(), frame.height()}, screenWidth());
  if (step.pointerOver) m_app.monitorKeepOpen = true;
  if (step.position != MonitorPoint{frame.x(), frame.y()}) move(step.position.x, step.position.y);
  // Idle cost: a 10 ms wake-up with a pointer query is more than the strip's whole budget.
  if (step.settled) m_mouseTimer->stop();
}

void MonitorWindow::wakeMouseWatch() {
  if (!m_shutDown && m_mouseTimer && !m_mouseTimer->isActive()) m_mouseTimer->start(kMouseTimerPeriodMs);
}

void MonitorWindow::startTrim() {
  if (m_shutDown) return;
  m_strip.startTrim();
  m_monitorTimer->start(m_strip.period());
}

void MonitorWindow::render() {
  m_memoryBar->resize(m_strip.memoryBarWidth(), m_memoryBar->height());
  m_memoryLabel->setText(toQt(m_strip.memoryText()));
  m_netSpeedLabel->setText(toQt(m_strip.netSpeedText()));
  if (m_strip.hasCpuLoad()) m_cpuCanvas->showLoad(m_strip.cpuLoad());
}

// Runs once, at close or destruction, whichever comes first.
void MonitorWindow::shutDown() {
  if (m_shutDown) return;
  m_shutDown = true;
  m_monitorTimer->stop();
  m_mouseTimer->stop();
  m_tip->hide();
  m_app.monitorWindowOpen = false;
  m_app.monitorKeepOpen = false;
}

}  // namespace lz
