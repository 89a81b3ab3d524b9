/*
 * Implements the program's dialogs with Qt widgets: message boxes, text input, file and folder
 * pickers, and a progress window for long work. Each dialog is owned by the active window, or by
 * the fallback owner when none is active, and stays on top. runWithProgress runs the work on a
 * thread while a nested event loop polls it on a timer, showing ProgressWindow only when the work
 * lasts past a delay; window and work share one TaskProgress.
 */
#include "platform/linux/QtUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "platform/linux/ExecutableFileDialog.h"
#include "platform/linux/QtText.h"

namespace lz {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Error:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Shown only for work that lasts: a quick copy should not flash a window.
constexpr int kProgressDelayMs = 400;
// How often the progress loop checks for the end and refreshes the window.
constexpr int kProgressTickMs = 100;

// One decimal, 1024-based units, in the system locale's format.
QString sizeText(std::uint64_t bytes) {
  return QLocale::system().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

// Name, bytes, speed and 取消 of a running task; closing it cancels too.
class ProgressWindow : public QDialog {
 public:
  // The bar runs 0 to 1000, so it moves in tenths of a percent. The clock starts when the window
  // is made, so the shown speed divides all bytes done by the time since the window opened.
  ProgressWindow(QWidget* owner, const QString& title, TaskProgress& progress) : QDialog(owner), m_progress(progress) {
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_name.setObjectName(QStringLiteral("ProgressName"));
    m_name.setTextFormat(Qt::PlainText);
    m_name.setMinimumWidth(320);
    m_bar.setObjectName(QStringLiteral("ProgressBar"));
    m_bar.setRange(0, 1000);
    m_bytes.setObjectName(QStringLiteral("ProgressBytes"));
    m_speed.setObjectName(QStringLiteral("ProgressSpeed"));
    m_cancel.setObjectName(QStringLiteral("ProgressCancel"));
    m_cancel.setText(QStringLiteral("取消"));
    layout->addWidget(&m_name);
    layout->addWidget(&m_bar);
    layout->addWidget(&m_bytes);
    layout->addWidget(&m_speed);
    layout->addWidget(&m_cancel, 0, Qt::AlignRight);
    connect(&m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    m_clock.start();
  }

  // Done is capped at total before scaling. Example: done 250 of total 1000 sets the bar to 250; 5
  // MB done after 2000 ms shows 2.5 MB per second. Elapsed time is at least 1 ms, so the speed
  // never divides by zero.
  void update() {
    const std::uint64_t done = m_progress.bytesDone.load();
    const std::uint64_t total = m_progress.bytesTotal.load();
    const QString name = toQt(m_progress.name());
    m_name.setText(m_name.fontMetrics().elidedText(name, Qt::ElideMiddle, m_name.width()));
    m_name.setToolTip(name);
    m_bar.setValue(total > 0 ? static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total) : 0);
    m_bytes.setText(QStringLiteral("%1 / %2").arg(sizeText(done), sizeText(total)));
    const qint64 ms = std::max<qint64>(m_clock.elapsed(), 1);
    m_speed.setText(QStringLiteral("%1/秒").arg(sizeText(done * 1000 / static_cast<std::uint64_t>(ms))));
  }

 protected:
  // Ignoring the close keeps the window until runWithProgress ends it after the work stops.
  void closeEvent(QCloseEvent* event) override {
    cancel();
    event->ignore();  // the window goes when the work has stopped
  }
  void reject() override { cancel(); }

 private:
  // Only raises the flag: the work decides when to stop. The disabled button shows the cancel was
  // taken.
  void cancel() {
    m_progress.cancelled = true;
    m_cancel.setEnabled(false);
  }

  TaskProgress& m_progress;
  QLabel m_name, m_bytes, m_speed;
  QProgressBar m_bar;
  QPushButton m_cancel;
  QElapsedTimer m_clock;
};

}  // namespace

// The fallback owner may be null, which makes the dialog a top-level window.
QWidget* QtUi::owner() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return m_fallbackOwner.data();
}

// Closing the box without pressing a button counts as No for YesNo and as Cancel for every other
// layout.
int QtUi::messageBox(std::string_view text, std::string_view title, MessageButtons buttons, MessageIcon icon) {
  QMessageBox box(toQtIcon(icon), toQt(title), toQt(text), QMessageBox::NoButton, owner());
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  switch (buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MessageButtons::OkCancelDefaultCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case MessageButtons::RemoveTabOrKeep:
      // Removing is the one that loses something, so Enter and Escape keep.
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.button(QMessageBox::Ok)->setObjectName("RemoveTabButton");
      box.button(QMessageBox::Cancel)->setObjectName("KeepTabButton");
      box.setDefaultButton(QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // These captions replace Qt's own texts on each button the box has; buttons it lacks are
  // skipped.
  const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } captions[] = {
      {QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}};
  for (const auto& caption : captions)
    if (QAbstractButton* button = box.button(caption.button)) button->setText(QString::fromUtf8(caption.text));
  // Comes after the caption loop because it overrides the Ok and Cancel captions that loop set.
  if (buttons == MessageButtons::RemoveTabOrKeep) {
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("删除标签"));
    box.button(QMessageBox::Cancel)->setText(QString::fromUtf8("保留"));
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return kAnswerOk;
    case QMessageBox::Yes:
      return kAnswerYes;
    case QMessageBox::No:
      return kAnswerNo;
    default:
      return buttons == MessageButtons::YesNo ? kAnswerNo : kAnswerCancel;
  }
}

// nullopt when cancelled; otherwise the text as entered, which may be empty.
std::optional<std::string> QtUi::inputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                                          bool masked) {
  QInputDialog dialog(owner());
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.setWindowTitle(toQt(title));
  dialog.setLabelText(toQt(prompt));
  dialog.setTextValue(toQt(initial));
  dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  dialog.setOkButtonText(QStringLiteral("确定"));
  dialog.setCancelButtonText(QStringLiteral("取消"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

// Empty when the dialog is cancelled.
std::string QtUi::openFileDialog(std::string_view title, std::string_view filter) {
  // Programs on Linux are files with an execute bit, whatever their name.
  if (filter.starts_with("可执行文件"))
    return getOpenExecutableFileName(owner(), toQt(title), toQt(filter)).toStdString();
  return QFileDialog::getOpenFileName(owner(), toQt(title), QString(), toQt(filter)).toStdString();
}

std::string QtUi::browseForFolder(std::string_view title) {
  return QFileDialog::getExistingDirectory(owner(), toQt(title)).toStdString();
}

// Blocks the caller until the work ends, keeping the interface alive through a nested event loop
// meanwhile.
void QtUi::runWithProgress(std::string_view title, TaskProgress& progress, const std::function<void()>& work) {
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    work();
    finished = true;
  });
  // The loop polls rather than being told: nothing queued from the worker can outlive it.
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<ProgressWindow> window;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
    if (finished.load()) {
      loop.quit();
      return;
    }
    // Work that ends within the delay never shows a window.
    if (!window && clock.elapsed() >= kProgressDelayMs) {
      window = std::make_unique<ProgressWindow>(owner(), toQt(title), progress);
      window->show();
    }
    if (window) window->update();
  });
  tick.start(kProgressTickMs);
  // Work that ended before the timer started skips the loop; otherwise the first tick after the
  // end quits it, at most one tick late.
  if (!finished.load()) loop.exec();
  // The worker captures these locals by reference, so it is joined before they go out of scope.
  worker.join();
}

// Waits while still handling events, so the interface keeps painting and responding.
void QtUi::waitProcessingEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace lz
