#pragma once

#include <QDialog>
#include <atomic>
#include <thread>

#include "tools/DownloadJob.h"

class QLabel;

namespace lz {

class SettingsStore;
class Ui;

// "下载程序": downloads a sibling tool's groups on a worker thread and shows its progress.
// Open it with exec(): it returns Accepted once every group is unpacked (the window then
// closes itself) and Rejected when the user closed it or a group failed. Closing the window
// abandons the running transfer; an unfinished archive stays in "file/".
class DownloadWindow : public QDialog {
  Q_OBJECT
 public:
  DownloadWindow(DownloadJob job, DownloadJobSetup setup, SettingsStore& settings, Ui& ui, QWidget* parent = nullptr);
  ~DownloadWindow() override;

  DownloadJobResult result() const { return m_result; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class PostingObserver;

  QLabel* addLabel(const char* objectName, const QString& text, QRect geometry);
  void start();
  void finish(DownloadJobResult result);

  DownloadJob m_job;
  DownloadJobSetup m_setup;
  SettingsStore& m_settings;
  Ui& m_ui;
  DownloadJobResult m_result = DownloadJobResult::Cancelled;
  std::atomic<bool> m_cancel{false};
  std::thread m_worker;
  bool m_started = false;

  QLabel* m_headline;
  QLabel* m_ratioCaption;
  QLabel* m_ratioLabel;
  QLabel* m_timeCaption;
  QLabel* m_timeLabel;
};

}  // namespace lz
