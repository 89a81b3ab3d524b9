#include "monitor/MonitorWindow.h"

#include <QApplication>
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

#include "monitor/MonitorDocking.h"
#include "platform/SystemInfo.h"
#include "platform/linux/QtText.h"
#include "platform/linux/WindowStacking.h"
#include "shell/ColourStyle.h"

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

MonitorWindow::MonitorWindow(int transparencyLevel, MonitorState& state, SystemInfo& system,
                             std::function<std::uint64_t()> trim, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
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

  buildControls();
  buildMenu();
  setWindowOpacity(windowOpacityForStep(transparencyLevel));
  m_ipLabel->setText(toQt(monitorIpText(system.ipv4Addresses())));
  m_monitorTimer->start(m_strip.period());
  m_mouseTimer->start(kMouseTimerPeriodMs);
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

  m_tip = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
  m_tip->setObjectName("MonitorTip");
  m_tip->setStyleSheet(
      "QLabel { background-color: rgb(255, 255, 225); color: black; border: 1px solid gray;"
      " padding: 2px 4px; }");
  m_tipTimer = new QTimer(this);
  m_tipTimer->setSingleShot(true);
  connect(m_tipTimer, &QTimer::timeout, m_tip, &QWidget::hide);

  // A press anywhere may start a drag, on the controls as on the strip itself; only the
  // close button keeps its press to itself.
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control != m_tip && control != m_closeButton) control->installEventFilter(this);
}

void MonitorWindow::buildMenu() {
  m_menu = new QMenu(this);
  m_menu->setObjectName("MonitorMenu");
  connect(m_menu->addAction(QStringLiteral("清理内存")), &QAction::triggered, this, &MonitorWindow::startTrim);
  connect(m_menu->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QWidget::close);
}

// The balloon sits just above the strip (below it at the top of the screen), clear of the
// strip whatever the window system stacks on top, and is raised over everything.
void MonitorWindow::showTip(const QString& text) {
  if (m_shutDown) return;
  m_tip->setText(text);
  m_tip->ensurePolished();  // the style sheet's padding counts in the size
  m_tip->adjustSize();
  const QRect frame = frameGeometry();
  QPoint at(frame.left(), frame.top() - m_tip->height() - 2);
  if (at.y() < 0) at.setY(frame.bottom() + 3);
  m_tip->move(at);
  m_tip->show();
  m_tip->raise();
  m_tipTimer->start(kTipShownMs);
}

void MonitorWindow::trimFinished(const TrimReport& report) {
  if (!m_shutDown && m_strip.trimFinished(report)) showTip(toQt(m_strip.trimResult()));
}

// The pointer watch pauses while its ticks would change nothing; the window system reports
// what can end that rest.
bool MonitorWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The hint comes once the strip itself is up, so the strip never covers it.
      if (!m_tip->isVisible() && m_tip->text().isEmpty())
        QTimer::singleShot(0, this, [this] { showTip(QStringLiteral("双击清理内存")); });
      wakeMouseWatch();
      break;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::WindowStateChange:
      wakeMouseWatch();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      if (followDrag(event)) return true;
      break;
    case QEvent::Move:
      // A window manager taking the new strip in can leave Qt believing it sits inside the
      // manager's frame at 0,0; the drag, the snap and the kept place all start from pos().
      // When the server has the strip where the program last put it, that place holds.
      if (!event->spontaneous()) {
        m_placeAsked = pos();
      } else if (pos() != m_placeAsked && serverPosition(*this) == m_placeAsked) {
        move(m_placeAsked);
      }
      wakeMouseWatch();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

// Left button pressed, moved beyond the drag distance: the strip follows the pointer until
// the button is released. A press without such a move stays a click (or a double click).
bool MonitorWindow::followDrag(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pointer = mouse->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      m_pressed = true;
      m_dragging = false;
      m_pressPointer = pointer;
      // Where the X server has the strip, from the event itself: right after a window manager
      // placed the strip, pos() may still hold the place Qt asked for.
      m_pressPosition = pointer - mouse->position().toPoint();
      return false;
    case QEvent::MouseMove:
      if (!m_pressed || !(mouse->buttons() & Qt::LeftButton)) return false;
      if (!m_dragging && (pointer - m_pressPointer).manhattanLength() < QApplication::startDragDistance()) return false;
      m_dragging = true;
      keepOpen();
      move(m_pressPosition + pointer - m_pressPointer);
      return true;
    case QEvent::MouseButtonRelease: {
      if (mouse->button() != Qt::LeftButton) return false;
      const bool dragged = m_dragging;
      m_pressed = m_dragging = false;
      if (!dragged) return false;
      // Snapping to an edge under the pointer follows at once, then the place is kept.
      onMouseTick();
      emit placed(pos());
      return true;  // a drag that ends on the close button does not click it
    }
    default:
      return false;
  }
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
  if (watched != m_tip && watched != m_closeButton &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
       event->type() == QEvent::MouseButtonRelease))
    if (followDrag(event)) return true;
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
  MonitorMouseStep step = monitorMouseStep(
      {pointer.x(), pointer.y()}, {frame.x(), frame.y(), frame.width(), frame.height()}, screenWidth(), m_keptOpen);
  if (step.pointerOver) keepOpen();
  if (step.position != MonitorPoint{frame.x(), frame.y()}) {
    move(step.position.x, step.position.y);
    if (step.pointerOver && !m_dragging) emit placed(pos());  // snapped to an edge
  }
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
  m_tipTimer->stop();
  m_tip->hide();
  emit closed();
}

void MonitorWindow::keepOpen() {
  if (m_keptOpen) return;
  m_keptOpen = true;
  emit keptOpenChanged();
}

}  // namespace lz
