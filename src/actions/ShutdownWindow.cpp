/*
 * Builds the two shutdown dialogs with fixed geometry. ShutdownWindow fills its boxes from the
 * timer when it opens and hands the typed texts back raw through boxTexts. Its buttons only emit
 * signals, leaving every action to the controller. While a shutdown is pending at opening, it
 * refreshes its remaining-time label every 200 ms. CountdownWindow polls countdownTick on the same
 * interval and reports either reaching zero or a cancel.
 */
#include "actions/ShutdownWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/linux/QtText.h"

namespace lz {
namespace {

// A few refreshes a second keep a seconds display exact to the eye without busy timers.
constexpr int kRefreshMs = 200;

}  // namespace

ShutdownWindow::ShutdownWindow(const ShutdownTimer& timer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_timer(timer) {
  setObjectName("ShutdownWindow");
  setWindowTitle(QStringLiteral("设置关机时间"));
  setFixedSize(384, 250);

  auto* title = new QLabel(QStringLiteral("设置关机时间"), this);
  title->setGeometry(110, 8, 129, 40);
  QFont titleFont = title->font();
  titleFont.setPointSize(14);
  title->setFont(titleFont);

  // Each box gets a unit label beside it. The returned boxes are the only children kept, for
  // boxTexts and resetBox.
  m_hour = addBox("ShutdownHourEdit", {69, 61, 32, 30}, "时", {120, 56});
  m_minute = addBox("ShutdownMinuteEdit", {150, 61, 32, 30}, "分", {201, 56});
  m_second = addBox("ShutdownSecondEdit", {231, 60, 32, 30}, "秒", {281, 56});

  m_remain = new QLabel(this);
  m_remain->setObjectName("ShutdownRemainLabel");
  m_remain->setGeometry(95, 102, 176, 32);
  m_remain->setAlignment(Qt::AlignCenter);

  QPushButton* cancel = addButton("ShutdownCancelButton", QStringLiteral("取消定时"), {24, 135, 88, 40});
  QPushButton* set = addButton("ShutdownSetButton", QStringLiteral("定时关机"), {148, 135, 88, 40});
  QPushButton* now = addButton("ShutdownNowButton", QStringLiteral("立即关机"), {272, 135, 88, 40});
  // Enter does what the typed time asks for: it sets it. Cancelling a pending shutdown or
  // shutting down at once takes a deliberate click (or Space on the focused button), never
  // an Enter typed after the numbers.
  for (QPushButton* button : {cancel, now}) button->setAutoDefault(false);
  set->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &ShutdownWindow::cancelClicked);
  connect(set, &QPushButton::clicked, this, &ShutdownWindow::setClicked);
  connect(now, &QPushButton::clicked, this, &ShutdownWindow::nowClicked);

  const auto texts = m_timer.boxTextsOnOpen();
  m_hour->setText(toQt(texts.hour));
  m_minute->setText(toQt(texts.minute));
  m_second->setText(toQt(texts.second));
  // The label and its timer are decided once, at construction. The controller closes the window on
  // an accepted set, a cancel or an immediate shutdown, so that state holds while the window is
  // open.
  m_remain->setVisible(m_timer.pending());
  if (m_timer.pending()) {
    m_refresh = new QTimer(this);
    connect(m_refresh, &QTimer::timeout, this, &ShutdownWindow::refreshRemaining);
    m_refresh->start(kRefreshMs);
    refreshRemaining();
  }
}

QLineEdit* ShutdownWindow::addBox(const char* objectName, QRect place, const char* unit, QPoint unitPlace) {
  auto* box = new QLineEdit(this);
  box->setObjectName(objectName);
  box->setGeometry(place);
  box->setAlignment(Qt::AlignCenter);
  auto* unitLabel = new QLabel(QString::fromUtf8(unit), this);
  unitLabel->move(unitPlace);
  // Matching the box's height lines up the label's vertically centred text with the box.
  unitLabel->setMinimumHeight(place.height());
  return box;
}

QPushButton* ShutdownWindow::addButton(const char* objectName, const QString& text, QRect place) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(objectName);
  button->setGeometry(place);
  return button;
}

// Texts are returned as typed; parsing and range checks belong to ShutdownTimer::set.
ShutdownTimer::BoxTexts ShutdownWindow::boxTexts() const {
  return {m_hour->text().toStdString(), m_minute->text().toStdString(), m_second->text().toStdString()};
}

void ShutdownWindow::resetBox(ShutdownTimer::Field field) {
  QLineEdit* boxes[] = {m_hour, m_minute, m_second};
  // The array's order must match Field's (Hour, Minute, Second), since the enum value is the
  // index.
  boxes[static_cast<int>(field)]->setText(QStringLiteral("0"));
}

void ShutdownWindow::refreshRemaining() {
  m_remain->setText(toQt(m_timer.remainLabelText()));
}

CountdownWindow::CountdownWindow(const ShutdownTimer& timer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_timer(timer) {
  setObjectName("CountdownWindow");
  setFixedSize(249, 145);

  m_label = new QLabel(this);
  m_label->setObjectName("CountdownLabel");
  m_label->setGeometry(16, 27, 216, 48);
  m_label->setAlignment(Qt::AlignCenter);
  QFont labelFont = m_label->font();
  labelFont.setPointSize(13);
  m_label->setFont(labelFont);

  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName("CountdownCancelButton");
  cancel->setGeometry(80, 91, 80, 32);
  // The button goes through reject, the same path as Escape and a close from the window manager,
  // so all three cancel alike.
  connect(cancel, &QPushButton::clicked, this, &CountdownWindow::reject);

  m_ticker = new QTimer(this);
  connect(m_ticker, &QTimer::timeout, this, &CountdownWindow::tick);
  m_ticker->start(kRefreshMs);
  // The first tick runs at once, so the label shows 10 seconds before the first interval ends.
  tick();
}

void CountdownWindow::tick() {
  const auto step = m_timer.countdownTick();
  m_label->setText(toQt(step.label));
  if (step.shutDown) {
    m_ticker->stop();
    // Setting m_answered before emitting keeps the close the controller then performs, which
    // passes through reject, from also reporting a cancel.
    m_answered = true;
    emit reachedZero();
  }
}

void CountdownWindow::reject() {
  // 取消, Escape and a close from the window manager all cancel the shutdown, once.
  if (!m_answered) {
    m_answered = true;
    emit cancelClicked();
  }
  QDialog::reject();
}

}  // namespace lz
