#pragma once

#include <QHash>
#include <QMainWindow>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

#include "QueryEngine.h"
#include "SheetData.h"
#include "WorkbookLoader.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tabvelo {

class QueryPanel;
class SheetModel;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow();
  ~MainWindow() override;

  // Opens each file on a worker thread; one already open is only shown again.
  void openFiles(const QStringList& paths);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A query's rows and the workbooks they point into, kept alive while the result is shown
  // or exported.
  struct Result {
    ResultTable table;
    std::vector<std::shared_ptr<const Workbook>> keep;
  };

  void chooseFiles();
  void loaded(const QString& path, const std::shared_ptr<LoadResult>& result);
  void updateProgress();
  void cancelLoads();
  void showSheet(int workbook, int sheet);
  void treeSelectionChanged();
  void closeCurrentWorkbook();
  void runQuery();
  void copyResult();
  void exportResult(bool xlsx);
  void showHelp();
  void setStatus(const QString& text);
  QStringList openPaths() const;

  std::vector<std::shared_ptr<Workbook>> m_workbooks;
  int m_workbook = -1;
  int m_sheet = -1;
  std::shared_ptr<Result> m_result;

  QThreadPool m_pool;
  std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
  // Set when the window goes: a running export stops and drops its temporary file.
  std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
  QHash<QString, int> m_loading;  // path → percent
  bool m_exporting = false;

  QTreeWidget* m_tree;
  QTableView* m_sheetView;
  SheetModel* m_sheetModel;
  QTableView* m_resultView;
  SheetModel* m_resultModel;
  QLabel* m_resultLabel;
  QueryPanel* m_query;
  QLabel* m_status;
  QProgressBar* m_progress;
  QPushButton* m_cancelLoads;
};

}  // namespace tabvelo
