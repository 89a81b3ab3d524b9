#pragma once

#include <QWidget>
#include <atomic>
#include <thread>

#include "platform/linux/UiCallGate.h"
#include "updater/UpdateWorker.h"

class QLabel;

namespace lz {

class Processes;
class SettingsStore;
class Ui;

// "程序升级": the updater's only window. Creating it ends the three tools whose folders the new
// version replaces and starts the update on a worker thread; finished() follows the last
// question, after which the updater ends (with exit code 0, whatever happened).
class UpdaterWindow : public QWidget {
  Q_OBJECT
 public:
  UpdaterWindow(UpdaterSetup setup, SettingsStore& settings, Processes& processes, Ui& ui, QWidget* parent = nullptr);
  ~UpdaterWindow() override;

 signals:
  void finished();

 private:
  class PostingHost;

  QLabel* addLabel(const char* objectName, const QString& text, QRect geometry);

  UpdaterSetup m_setup;
  Ui& m_ui;
  std::atomic<bool> m_cancel{false};
  UiCallGate m_gate;
  std::thread m_worker;

  QLabel* m_ratioCaption;
  QLabel* m_ratioLabel;
  QLabel* m_timeCaption;
  QLabel* m_timeLabel;
};

}  // namespace lz
