#pragma once

#include <QDialog>

#include "actions/ShutdownTimer.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lz {

// "设置关机时间": the hour, minute and second boxes and the three buttons. The controller
// reacts to the buttons; the window keeps its remaining-time label live while a shutdown is
// pending.
class ShutdownWindow : public QDialog {
  Q_OBJECT
 public:
  ShutdownWindow(const ShutdownTimer& timer, QWidget* parent = nullptr);

  ShutdownTimer::BoxTexts boxTexts() const;
  void resetBox(ShutdownTimer::Field field);

 signals:
  void setClicked();
  void cancelClicked();
  void nowClicked();

 private:
  QLineEdit* addBox(const char* objectName, QRect place, const char* unit, QPoint unitPlace);
  QPushButton* addButton(const char* objectName, const QString& text, QRect place);
  void refreshRemaining();

  const ShutdownTimer& m_timer;
  QLineEdit* m_hour = nullptr;
  QLineEdit* m_minute = nullptr;
  QLineEdit* m_second = nullptr;
  QLabel* m_remain = nullptr;
  QTimer* m_refresh = nullptr;
};

// The last ten seconds before the shutdown, with a way out.
class CountdownWindow : public QDialog {
  Q_OBJECT
 public:
  CountdownWindow(const ShutdownTimer& timer, QWidget* parent = nullptr);

  void reject() override;

 signals:
  void reachedZero();
  void cancelClicked();

 private:
  void tick();

  const ShutdownTimer& m_timer;
  QLabel* m_label = nullptr;
  QTimer* m_ticker = nullptr;
  bool m_answered = false;  // cancelled, or the countdown reached zero
};

}  // namespace lz
