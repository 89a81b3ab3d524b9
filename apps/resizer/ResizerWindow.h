#pragma once

#include <QFutureWatcher>
#include <QWidget>
#include <atomic>
#include <memory>

#include "ResizeJob.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace lz::resizer {

// The resizer's window: a list of pictures (file dialog, drops, command line, later starts),
// the size and its options, a progress bar with 取消, and the summary of what failed.
class ResizerWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ResizerWindow(QWidget* parent = nullptr);
  ~ResizerWindow() override;

  // Adds pictures; a folder adds the pictures directly inside it. Unknown files are ignored.
  void addPaths(const QStringList& paths);
  QStringList files() const;
  Options options() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void chooseFiles();
  void start();
  void cancel();
  void finished();
  void updateCustomControls();
  void setRunning(bool running);

  QListWidget* m_list;
  QPushButton* m_add;
  QPushButton* m_clear;
  QComboBox* m_preset;
  QSpinBox* m_width;
  QSpinBox* m_height;
  QComboBox* m_unit;
  QComboBox* m_mode;
  QCheckBox* m_shrinkOnly;
  QCheckBox* m_ignoreOrientation;
  QComboBox* m_rotate;
  QSpinBox* m_quality;
  QCheckBox* m_replace;
  QCheckBox* m_keepMetadata;
  QProgressBar* m_progress;
  QPushButton* m_start;
  QPushButton* m_cancel;
  QLabel* m_summary;

  QFutureWatcher<Result> m_watcher;
  std::shared_ptr<std::atomic<bool>> m_cancelFlag;
  QStringList m_running;
};

}  // namespace lz::resizer
