#pragma once

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "finder/IndexBuilder.h"
#include "finder/IndexWatcher.h"
#include "finder/QueryRunner.h"

class QAction;
class QLabel;
class QLineEdit;
class QSocketNotifier;
class QTableView;
class QTimer;

namespace lz::finder {

class ResultModel;

struct FinderSettings {
  QString root;        // empty: every local disk
  QString indexFile;   // where the index is saved
  QString configFile;  // window size, columns, options
};

// Narrows the settings file (window, options, last sort) to its owner, as every file of the tool.
void keepConfigPrivate(const QString& configFile);

// The search window: a search box over the result list, with the index kept current behind it.
class FinderWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit FinderWindow(FinderSettings settings, QWidget* parent = nullptr);
  ~FinderWindow() override;

  // Shows the window in front with the search text selected (every start of the tool).
  void bringToFront();
  void rebuildIndex();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildUi();
  void loadConfig();
  void saveConfig() const;
  void loadSavedIndex();
  void submitQuery();
  void showResult(QueryResult result);
  void swapIndex(std::unique_ptr<FileIndex> index);
  void takeBuiltIndex();
  void takeStats();
  void readWatcher();
  void applyPendingChanges();
  void updateStatus();
  void stopBuilding();
  std::string scope() const;

  int currentRow() const;
  std::vector<int> selectedRows() const;
  void openRow(int row);
  void openFolderOfRow(int row);
  void copyPaths();
  void copyNames();

  FinderSettings m_settings;
  IndexHolder m_holder;
  std::unique_ptr<QueryRunner> m_runner;
  ResultModel* m_model = nullptr;
  QLineEdit* m_searchBox = nullptr;
  QTableView* m_view = nullptr;
  QLabel* m_status = nullptr;
  QAction* m_matchCase = nullptr;
  QAction* m_wholeWord = nullptr;
  QAction* m_regex = nullptr;
  int m_sortColumn = 0;
  bool m_sortDescending = false;
  QString m_error;

  // Building on worker threads.
  std::atomic<bool> m_stopBuild{false};
  std::shared_ptr<IndexBuilder> m_builder;
  std::thread m_buildThread;
  bool m_building = false;
  bool m_activateWhenExposed = false;  // brought to the front before the window was mapped
  bool m_rebuildAgain = false;
  std::mutex m_readyMutex;
  std::unique_ptr<FileIndex> m_readyIndex;
  std::unique_ptr<IndexWatcher> m_readyWatcher;
  std::vector<std::uint64_t> m_readySizes;
  std::vector<std::uint32_t> m_readyMtimes;
  QTimer* m_progressTimer = nullptr;
  QTimer* m_rescanTimer = nullptr;

  // Live updates.
  std::unique_ptr<IndexWatcher> m_watcher;
  QSocketNotifier* m_notifier = nullptr;
  std::vector<IndexWatcher::Change> m_pending;
  bool m_overflow = false;
  QTimer* m_batchTimer = nullptr;
  std::unordered_set<std::string> m_mountPoints;
  bool m_dirty = false;  // changed since it was saved
};

}  // namespace lz::finder
