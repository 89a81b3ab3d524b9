/*
 * Shows a modal progress dialog and, from its first show, runs runDownloadJob on a std::thread.
 * The worker reports through PostingObserver, which queues each update as a lambda on the window's
 * thread, so only that thread touches the labels. The final result reaches finish() the same way.
 * Closing sets m_cancel, which the job reads through m_setup.cancel, and the destructor sets it
 * too before joining the worker.
 */
#include "tools/DownloadWindow.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>

#include "platform/Ui.h"
#include "platform/linux/QtText.h"

namespace lz {
// Carries the worker's texts over to the window's thread. The window joins the worker before
// it is destroyed, and posted calls die with the window.
class DownloadWindow::PostingObserver : public DownloadJobObserver {
 public:
  explicit PostingObserver(DownloadWindow* window) : m_window(window) {}

  void groupStarted(const std::string& headline, const std::string& ratioCaption,
                    const std::string& timeCaption) override {
    // Strings are captured by value because the worker's references are gone by the time the
    // queued call runs.
    post([w = m_window, headline, ratioCaption, timeCaption] {
      w->m_headline->setText(toQt(headline));
      w->m_ratioCaption->setText(toQt(ratioCaption));
      w->m_timeCaption->setText(toQt(timeCaption));
      // The figures of the previous group do not stand for this one.
      w->m_ratioLabel->setText(QStringLiteral("稍等，正在下载！"));
      w->m_timeLabel->clear();
    });
  }
  void progress(const std::string& ratio, const std::string& time) override {
    post([w = m_window, ratio, time] {
      w->m_ratioCaption->setVisible(true);
      w->m_timeCaption->setVisible(true);
      w->m_ratioLabel->setText(toQt(ratio));
      w->m_timeLabel->setText(toQt(time));
    });
  }
  void headline(const std::string& text) override {
    post([w = m_window, text] { w->m_headline->setText(toQt(text)); });
  }

 private:
  template <typename F>
  void post(F&& call) {
    // With the window as context, the call runs on the window's thread and is dropped if the
    // window is destroyed first.
    QMetaObject::invokeMethod(m_window, std::forward<F>(call), Qt::QueuedConnection);
  }
  DownloadWindow* m_window;
};

DownloadWindow::DownloadWindow(DownloadJob job, DownloadJobSetup setup, SettingsStore& settings, Ui& ui,
                               QWidget* parent)
    : QDialog(parent), m_job(std::move(job)), m_setup(std::move(setup)), m_settings(settings), m_ui(ui) {
  // Points the job at this window's flag and replaces any cancel pointer passed in.
  m_setup.cancel = &m_cancel;
  setObjectName("DownloadWindow");
  setWindowTitle(QStringLiteral("下载程序"));
  setFixedSize(411, 225);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(true);
  m_headline = addLabel("DownloadHeadline", QStringLiteral("请稍等，初次运行需要下载数据"), {8, 16, 392, 40});
  m_ratioCaption = addLabel("DownloadRatioCaption", QStringLiteral("完成比例："), {55, 57, 88, 40});
  m_ratioLabel = addLabel("DownloadRatioLabel", QStringLiteral("稍等，正在下载！"), {148, 61, 150, 34});
  m_timeCaption = addLabel("DownloadTimeCaption", QStringLiteral("下载用时："), {55, 88, 88, 40});
  m_timeLabel = addLabel("DownloadTimeLabel", QString(), {148, 93, 150, 30});
  m_headline->setAlignment(Qt::AlignCenter);
}

DownloadWindow::~DownloadWindow() {
  m_cancel = true;
  // Joined before the members go away, because the worker reads m_job, m_setup and `this`.
  if (m_worker.joinable()) m_worker.join();
}

QLabel* DownloadWindow::addLabel(const char* objectName, const QString& text, QRect geometry) {
  auto* label = new QLabel(text, this);
  label->setObjectName(objectName);
  label->setGeometry(geometry);
  return label;
}

void DownloadWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later shows return here, because assigning a second thread to a joinable m_worker would call
  // std::terminate.
  if (m_started) return;
  m_started = true;
  // Once the window is on screen, so that a message box has it as its owner.
  QTimer::singleShot(0, this, &DownloadWindow::start);
}

void DownloadWindow::start() {
  // Handled on the window's thread without starting a worker.
  if (m_job.requests.empty()) {
    m_headline->setText(QString::fromUtf8(kNothingToDownload));
    m_ui.messageBox(kNothingToDownload);
    finish(DownloadJobResult::NothingToDownload);
    return;
  }
  m_worker = std::thread([this] {
    PostingObserver observer(this);
    const DownloadJobResult result = runDownloadJob(m_job, m_setup, m_settings, observer);
    QMetaObject::invokeMethod(
        this, [this, result] { finish(result); }, Qt::QueuedConnection);
  });
}

void DownloadWindow::reject() {
  m_cancel = true;
  QDialog::reject();
}

void DownloadWindow::finish(DownloadJobResult result) {
  // m_result starts as Cancelled, so a window closed before any result arrives reports Cancelled.
  m_result = result;
  // Only Done closes the window here. Failed leaves it open with the failure headline, and
  // Cancelled arrives after reject() has already closed it.
  if (result == DownloadJobResult::Done) {
    accept();
  } else if (result == DownloadJobResult::NothingToDownload) {
    reject();
  }
}

}  // namespace lz
