/*
 * Shows the updater's progress window and runs runUpdater on a worker thread. The worker reaches
 * the window only through PostingHost: progress is queued onto the window's thread, and questions
 * go through m_gate, which shows the box on the window's thread while the worker waits.
 * m_setup.cancel points at m_cancel, and the destructor sets it, abandons the gate and joins the
 * worker before the labels and settings go away.
 */
#include "updater/UpdaterWindow.h"

#include <QLabel>

#include "platform/Ui.h"

namespace lz {

// Carries the worker's progress and questions over to the window's thread.
class UpdaterWindow::PostingHost : public UpdaterHost {
 public:
  explicit PostingHost(UpdaterWindow* window) : m_window(window) {}

  void showProgress(bool captionsVisible, const std::string& ratio, const std::string& time) override {
    QMetaObject::invokeMethod(
        m_window,
        [w = m_window, captionsVisible, ratio = QString::fromStdString(ratio), time = QString::fromStdString(time)] {
          w->m_ratioCaption->setVisible(captionsVisible);
          w->m_timeCaption->setVisible(captionsVisible);
          w->m_ratioLabel->setText(ratio);
          w->m_timeLabel->setText(time);
        },
        Qt::QueuedConnection);
  }
  int ask(const std::string& text, const std::string& title) override {
    Ui& ui = m_window->m_ui;
    const auto answer = m_window->m_gate.call<int>(
        m_window, [&ui, text, title] { return ui.messageBox(text, title, MessageButtons::OkCancel); });
    // No answer, as when the gate is abandoned while the window closes, counts as Cancel and ends
    // the retry loop.
    return answer.value_or(kAnswerCancel);
  }
  void tell(const std::string& text, const std::string& title) override {
    Ui& ui = m_window->m_ui;
    m_window->m_gate.call<int>(m_window, [&ui, text, title] { return ui.messageBox(text, title); });
  }

 private:
  UpdaterWindow* m_window;
};

UpdaterWindow::UpdaterWindow(UpdaterSetup setup, SettingsStore& settings, Processes& processes, Ui& ui, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_ui(ui) {
  // The window's own flag replaces any cancel flag the caller set.
  m_setup.cancel = &m_cancel;
  setObjectName("UpdaterWindow");
  setWindowTitle(QStringLiteral("程序升级"));
  setGeometry(50, 50, 411, 225);
  setFixedSize(411, 225);
  m_ratioCaption = addLabel("UpdaterRatioCaption", QStringLiteral("完成比例："), {55, 48, 88, 40});
  m_ratioLabel = addLabel("UpdaterRatioLabel", QStringLiteral("稍等，正在升级！"), {148, 45, 150, 48});
  m_timeCaption = addLabel("UpdaterTimeCaption", QString(), {55, 88, 88, 40});
  m_timeLabel = addLabel("UpdaterTimeLabel", QString(), {148, 85, 150, 48});

  // Ends the tools on the window's thread before the worker starts, so their folders can be
  // removed after the download.
  endReplacedTools(processes, m_setup.baseDir / "file", m_setup.executableOf);
  m_worker = std::thread([this, &settings, &processes] {
    PostingHost host(this);
    runUpdater(m_setup, settings, processes, host);
    // Queued, so finished() is emitted on the window's thread after the last question.
    QMetaObject::invokeMethod(this, &UpdaterWindow::finished, Qt::QueuedConnection);
  });
}

UpdaterWindow::~UpdaterWindow() {
  // The flag stops the download, abandoning the gate releases a worker waiting for an answer, and
  // only then can the join finish.
  m_cancel = true;
  m_gate.abandon();
  if (m_worker.joinable()) m_worker.join();
}

QLabel* UpdaterWindow::addLabel(const char* objectName, const QString& text, QRect geometry) {
  auto* label = new QLabel(text, this);
  label->setObjectName(objectName);
  label->setGeometry(geometry);
  return label;
}

}  // namespace lz
