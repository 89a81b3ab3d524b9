/*
 * Main window of the table viewer. Files are loaded on a two-thread pool, and each load sends its
 * progress and its finished LoadResult back to the GUI thread through queued calls. The GUI thread
 * then appends the workbook to m_workbooks and a matching top-level item to the tree. Selecting a
 * tree entry shows that sheet and hands its header to the QueryPanel. runQuery runs on the GUI
 * thread over the current sheet, or over every open sheet with the same header. The result is kept
 * in m_result together with the workbooks it points into. Exports run on the pool and clear
 * m_exporting when done, and while that flag is set, queries and closing a workbook are refused.
 */
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QueryPanel.h"
#include "ResultExport.h"
#include "SheetModel.h"
#include "common/SaveDialog.h"

namespace tabvelo {
namespace {

// At most this many merged ranges below the header get a span in the sheet view; any later ones
// are shown unmerged.
constexpr int kMaxSpans = 5000;

// Shown by the help menu entry; the literal is UTF-8, hence QString::fromUtf8 in showHelp.
const char* const kHelpText =
    "Tabvelo 用来查看、筛选和汇总 Excel 表格。\n\n"
    "1. 打开：“文件 → 打开”，或把 .xlsx / .csv 文件拖进窗口，可同时打开多个工作簿。\n"
    "   在命令行或文件管理器中用 Tabvelo 打开文件，会在已运行的窗口中打开。\n"
    "2. 查看：左侧选择工作簿和工作表，第一行有内容的行作为表头。\n"
    "3. 查询：在右侧设置条件（包含、等于、不等于、大于、小于、为空、不为空），多个条件用“并且/或者”连接，"
    "“并且”优先；数字按数值比较，日期可写成 2024-01-31。勾选并排序结果列后点“查询”。\n"
    "4. 汇总：勾选“汇总”后，同一查询会在所有已打开的、表头相同的工作表中进行，结果带“来源”列。\n"
    "5. 结果：可复制（粘贴到任何表格软件），或导出为 .xlsx（数字和日期保持原类型）或 .csv（UTF-8）。\n\n"
    "Tabvelo 只读取打开的文件，从不修改它们。";

}  // namespace

MainWindow::MainWindow() {
  setObjectName(QStringLiteral("TabveloWindow"));
  setWindowTitle(QStringLiteral("Tabvelo 表格查询与汇总"));
  setWindowIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));
  setAcceptDrops(true);
  // At most two loads or exports run at once; further tasks wait in the pool's queue.
  m_pool.setMaxThreadCount(2);

  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  QAction* open = fileMenu->addAction(QStringLiteral("打开…"), this, &MainWindow::chooseFiles);
  open->setObjectName(QStringLiteral("OpenAction"));
  open->setShortcut(QKeySequence::Open);
  QAction* close = fileMenu->addAction(QStringLiteral("关闭工作簿"), this, &MainWindow::closeCurrentWorkbook);
  close->setObjectName(QStringLiteral("CloseWorkbookAction"));
  fileMenu->addSeparator();
  QAction* quit = fileMenu->addAction(QStringLiteral("退出"), this, &QWidget::close);
  quit->setShortcut(QKeySequence::Quit);

  QMenu* resultMenu = menuBar()->addMenu(QStringLiteral("结果(&R)"));
  resultMenu->addAction(QStringLiteral("复制结果"), this, &MainWindow::copyResult)
      ->setObjectName(QStringLiteral("CopyAction"));
  // The lambdas pick the format: true exports .xlsx, false exports .csv.
  resultMenu->addAction(QStringLiteral("导出为 Excel (.xlsx)…"), this, [this] { exportResult(true); })
      ->setObjectName(QStringLiteral("ExportXlsxAction"));
  resultMenu->addAction(QStringLiteral("导出为 CSV…"), this, [this] { exportResult(false); })
      ->setObjectName(QStringLiteral("ExportCsvAction"));

  QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  helpMenu->addAction(QStringLiteral("使用说明"), this, &MainWindow::showHelp)
      ->setObjectName(QStringLiteral("HelpAction"));
  helpMenu->addAction(QStringLiteral("关于 Tabvelo"), this, [this] {
    QMessageBox::about(this, QStringLiteral("关于 Tabvelo"),
                       QStringLiteral("Tabvelo 表格查询与汇总工具\n岚舟文件工具箱的组成部分。"));
  });

  // Top-level item i stands for m_workbooks[i] and its child j for sheet j of that workbook;
  // openFiles, treeSelectionChanged and closeCurrentWorkbook all rely on these indices matching.
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("WorkbookTree"));
  m_tree->setHeaderLabel(QStringLiteral("工作簿"));
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &MainWindow::treeSelectionChanged);

  m_sheetModel = new SheetModel(this);
  m_sheetView = new QTableView(this);
  m_sheetView->setObjectName(QStringLiteral("SheetView"));
  m_sheetView->setModel(m_sheetModel);
  m_sheetView->verticalHeader()->setDefaultSectionSize(m_sheetView->fontMetrics().height() + 6);

  auto* resultArea = new QWidget(this);
  auto* resultLayout = new QVBoxLayout(resultArea);
  resultLayout->setContentsMargins(0, 0, 0, 0);
  auto* resultBar = new QHBoxLayout;
  m_resultLabel = new QLabel(QStringLiteral("查询结果"), resultArea);
  m_resultLabel->setObjectName(QStringLiteral("ResultLabel"));
  resultBar->addWidget(m_resultLabel, 1);
  // Each object name also serves as the id that the click handler below compares to choose copy,
  // xlsx or csv.
  const std::pair<const char*, QString> buttons[] = {{"CopyButton", QStringLiteral("复制")},
                                                     {"ExportXlsxButton", QStringLiteral("导出 Excel…")},
                                                     {"ExportCsvButton", QStringLiteral("导出 CSV…")}};
  for (const auto& [name, caption] : buttons) {
    auto* button = new QPushButton(caption, resultArea);
    button->setObjectName(QLatin1String(name));
    resultBar->addWidget(button);
    const QString id = QLatin1String(name);
    connect(button, &QPushButton::clicked, this, [this, id] {
      if (id == QLatin1String("CopyButton"))
        copyResult();
      else
        exportResult(id == QLatin1String("ExportXlsxButton"));
    });
  }
  resultLayout->addLayout(resultBar);
  // The result uses the same model class as the sheet, so both views show rows the same way.
  m_resultModel = new SheetModel(this);
  m_resultView = new QTableView(resultArea);
  m_resultView->setObjectName(QStringLiteral("ResultView"));
  m_resultView->setModel(m_resultModel);
  m_resultView->verticalHeader()->setDefaultSectionSize(m_resultView->fontMetrics().height() + 6);
  resultLayout->addWidget(m_resultView);

  auto* tables = new QSplitter(Qt::Vertical, this);
  tables->addWidget(m_sheetView);
  tables->addWidget(resultArea);
  // The sheet gets three parts of the height and the result two.
  tables->setStretchFactor(0, 3);
  tables->setStretchFactor(1, 2);

  m_query = new QueryPanel(this);
  connect(m_query, &QueryPanel::runRequested, this, &MainWindow::runQuery);

  auto* main = new QSplitter(Qt::Horizontal, this);
  main->addWidget(m_tree);
  main->addWidget(tables);
  main->addWidget(m_query);
  // Widths are shared 1:4:2 between the tree, the tables and the query panel.
  main->setStretchFactor(0, 1);
  main->setStretchFactor(1, 4);
  main->setStretchFactor(2, 2);
  setCentralWidget(main);

  m_status = new QLabel(QStringLiteral("就绪。用“文件 → 打开”或拖入 .xlsx / .csv 文件。"), this);
  m_status->setObjectName(QStringLiteral("StatusLabel"));
  statusBar()->addWidget(m_status, 1);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QStringLiteral("LoadProgress"));
  m_progress->setRange(0, 100);
  m_progress->setMaximumWidth(200);
  // The bar and the cancel button stay hidden until updateProgress finds a load under way.
  m_progress->hide();
  statusBar()->addPermanentWidget(m_progress);
  m_cancelLoads = new QPushButton(QStringLiteral("取消"), this);
  m_cancelLoads->setObjectName(QStringLiteral("CancelLoadButton"));
  m_cancelLoads->hide();
  connect(m_cancelLoads, &QPushButton::clicked, this, &MainWindow::cancelLoads);
  statusBar()->addPermanentWidget(m_cancelLoads);
  resize(1200, 760);
}

MainWindow::~MainWindow() {
  // Workers report to this window: they are told to stop and awaited before it goes.
  m_cancel->store(true);
  m_closing->store(true);
  // The export tasks hold their own copy of m_closing, so the flag they read stays valid until
  // each task ends.
  m_pool.waitForDone();
}

void MainWindow::cancelLoads() {
  // The loads under way see their flag set within moments and end as cancelled; later loads
  // get a flag of their own.
  m_cancel->store(true);
  // Each running load holds the old flag through its own shared pointer, so it stays cancelled,
  // while loads started afterwards read the new flag, which starts false.
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  setStatus(QStringLiteral("正在取消…"));
}

void MainWindow::chooseFiles() {
  const QStringList paths = QFileDialog::getOpenFileNames(
      this, QStringLiteral("打开表格"), {}, QStringLiteral("表格文件 (*.xlsx *.xlsm *.csv *.txt);;所有文件 (*)"));
  openFiles(paths);
}

void MainWindow::openFiles(const QStringList& paths) {
  for (const QString& given : paths) {
    // Paths are made absolute first, so the same file reached through different relative paths is
    // caught as a duplicate.
    const QString path = QFileInfo(given).absoluteFilePath();
    // A file still loading is skipped, and a file already open has its first sheet selected
    // instead of being read again.
    if (m_loading.contains(path)) continue;
    bool shown = false;
    for (std::size_t i = 0; i < m_workbooks.size() && !shown; ++i) {
      if (m_workbooks[i]->path == path) {
        m_tree->setCurrentItem(m_tree->topLevelItem(static_cast<int>(i))->child(0));
        shown = true;
      }
    }
    if (shown) continue;
    m_loading.insert(path, 0);
    // The current flag is copied now, so a later cancelLoads reaches this load, but loads started
    // after that call are not affected.
    const auto cancel = m_cancel;
    m_pool.start([this, path, cancel] {
      LoadProgress progress;
      progress.cancel = cancel.get();
      // Progress is reported on the worker thread and posted to the GUI thread. A report that
      // arrives after the path has left m_loading (the load is finished) is dropped.
      progress.report = [this, path](int percent) {
        QMetaObject::invokeMethod(
            this,
            [this, path, percent] {
              if (m_loading.contains(path)) {
                m_loading[path] = percent;
                updateProgress();
              }
            },
            Qt::QueuedConnection);
      };
      // The result is held by a shared pointer so that the queued lambda can copy it.
      std::shared_ptr<LoadResult> result;
      try {
        result = std::make_shared<LoadResult>(loadWorkbook(path, progress));
      } catch (...) {
        // Only memory can run out here; the message still names the file.
        result = std::make_shared<LoadResult>();
        result->error.kind = LoadErrorKind::OutOfMemory;
      }
      QMetaObject::invokeMethod(
          this, [this, path, result] { loaded(path, result); }, Qt::QueuedConnection);
    });
  }
  // Called once after the loop, so the new entries show up at 0 percent.
  updateProgress();
}

// The bar shows the mean of all loads under way; for example, files at 20 and 60 percent show 40.
// The status line names every file being loaded.
void MainWindow::updateProgress() {
  if (m_loading.isEmpty()) {
    m_progress->hide();
    m_cancelLoads->hide();
    return;
  }
  m_cancelLoads->show();
  int sum = 0;
  for (int percent : std::as_const(m_loading)) sum += percent;
  m_progress->setValue(sum / static_cast<int>(m_loading.size()));
  m_progress->show();
  QStringList names;
  for (auto it = m_loading.cbegin(); it != m_loading.cend(); ++it) names.append(QFileInfo(it.key()).fileName());
  setStatus(QStringLiteral("正在打开 %1 …").arg(names.join(QStringLiteral("、"))));
}

void MainWindow::loaded(const QString& path, const std::shared_ptr<LoadResult>& result) {
  // The entry is removed before anything else, so the bar and status update whether the load
  // worked or not.
  m_loading.remove(path);
  updateProgress();
  if (!result->workbook) {
    const QString message = loadErrorMessage(path, result->error);
    setStatus(message);
    // A cancelled load only changes the status line; any other failure also shows a warning box.
    if (result->error.kind != LoadErrorKind::Cancelled) QMessageBox::warning(this, QStringLiteral("Tabvelo"), message);
    return;
  }
  // The workbook moves into shared ownership so that query results can keep it alive through
  // Result::keep.
  std::shared_ptr<Workbook> workbook(std::move(result->workbook));
  auto* top = new QTreeWidgetItem(m_tree, QStringList(workbook->fileName));
  top->setToolTip(0, workbook->path);
  for (const auto& sheet : workbook->sheets)
    new QTreeWidgetItem(top, QStringList(QStringLiteral("%1（%2 行）").arg(sheet->name()).arg(sheet->rowCount())));
  top->setExpanded(true);
  // The tree item and the vector entry are both appended at the end, which keeps their indices
  // equal.
  m_workbooks.push_back(workbook);
  setStatus(QStringLiteral("已打开“%1”：%2 张工作表。").arg(workbook->fileName).arg(workbook->sheets.size()));
  // Selecting the first sheet fires treeSelectionChanged, which shows that sheet.
  m_tree->setCurrentItem(top->child(0));
}

void MainWindow::treeSelectionChanged() {
  QTreeWidgetItem* item = m_tree->currentItem();
  if (!item) return;
  // A selected workbook stands for its first sheet.
  if (!item->parent()) item = item->child(0);
  if (!item) return;
  showSheet(m_tree->indexOfTopLevelItem(item->parent()), item->parent()->indexOfChild(item));
}

void MainWindow::showSheet(int workbook, int sheet) {
  // Any index out of range, such as -1, clears both the view and the query header.
  if (workbook < 0 || workbook >= static_cast<int>(m_workbooks.size())) {
    m_workbook = m_sheet = -1;
    m_sheetModel->setTable(nullptr);
    m_query->setHeader({});
    return;
  }
  m_workbook = workbook;
  m_sheet = sheet;
  const Sheet* shown = m_workbooks[workbook]->sheets[sheet].get();
  // The row-number function lets the view label rows with the sheet's own row numbers; the
  // lambda's pointer stays valid while the workbook is in m_workbooks.
  m_sheetModel->setTable(shown, [shown](int row) { return shown->sheetRowNumber(row); });
  // Merged cells show their value in their first cell, spread over the merged area.
  m_sheetView->clearSpans();
  int spans = 0;
  for (const MergedRange& range : shown->merges()) {
    // Merges that start on or above the header row are skipped, and because of short-circuiting
    // they do not count toward kMaxSpans. View rows start just after the header: with headerRow 0,
    // a merge over rows 3–4 and columns 1–2 becomes setSpan(2, 1, 2, 2).
    if (range.firstRow <= shown->headerRow() || ++spans > kMaxSpans) continue;
    m_sheetView->setSpan(range.firstRow - shown->headerRow() - 1, range.firstColumn, range.lastRow - range.firstRow + 1,
                         range.lastColumn - range.firstColumn + 1);
  }
  m_query->setHeader(shown->header());
}

void MainWindow::closeCurrentWorkbook() {
  // Refused when no workbook is current or an export is running.
  if (m_workbook < 0 || m_exporting) return;
  // The result may point into the workbook: it goes first.
  m_resultModel->setTable(nullptr);
  // Dropping the result also drops its references to the workbooks in keep.
  m_result.reset();
  m_resultLabel->setText(QStringLiteral("查询结果"));
  const int index = m_workbook;
  // The vector entry and the tree item are removed at the same index, so the two stay aligned.
  m_workbooks.erase(m_workbooks.begin() + index);
  m_workbook = m_sheet = -1;
  m_sheetModel->setTable(nullptr);
  delete m_tree->takeTopLevelItem(index);
  // With nothing left, showSheet(-1, -1) also empties the query panel's header.
  if (m_workbooks.empty()) showSheet(-1, -1);
}

void MainWindow::runQuery() {
  if (m_workbook < 0 || m_exporting) return;
  const Sheet& current = *m_workbooks[m_workbook]->sheets[m_sheet];
  const bool summary = m_query->summary();
  auto result = std::make_shared<Result>();
  std::vector<QuerySource> sources;
  auto label = [](const Workbook& book, const Sheet& sheet) {
    return QStringLiteral("%1 / %2").arg(book.fileName, sheet.name());
  };
  // The current sheet is always the first source, and its workbook is always kept.
  sources.push_back({&current, label(*m_workbooks[m_workbook], current)});
  result->keep.push_back(m_workbooks[m_workbook]);
  if (summary) {
    for (const auto& book : m_workbooks) {
      bool used = false;
      for (const auto& sheet : book->sheets) {
        // In summary mode every other sheet with the same header is added, including sheets of the
        // current workbook. Comparing pointers keeps the current sheet from being added twice.
        if (sheet.get() == &current || !sameHeader(current, *sheet)) continue;
        sources.push_back({sheet.get(), label(*book, *sheet)});
        used = true;
      }
      // Only workbooks that supplied a sheet are kept alive by the result.
      if (used) result->keep.push_back(book);
    }
  }
  QElapsedTimer timer;
  timer.start();
  // The query runs on the GUI thread; the elapsed milliseconds go into the result label.
  result->table = tabvelo::runQuery(m_query->query(), sources, summary);
  const qint64 ms = timer.elapsed();
  m_result = result;
  const ResultTable* table = &m_result->table;
  m_resultModel->setTable(table, [table](int row) { return table->sheetRowNumber(row); });
  m_resultLabel->setText(summary ? QStringLiteral("共 %1 行（汇总 %2 张工作表，用时 %3 毫秒）")
                                       .arg(table->rowCount())
                                       .arg(sources.size())
                                       .arg(ms)
                                 : QStringLiteral("共 %1 行（用时 %2 毫秒）").arg(table->rowCount()).arg(ms));
}

void MainWindow::copyResult() {
  if (!m_result) return;
  // The table is copied as tab-separated text.
  QApplication::clipboard()->setText(toTabSeparated(m_result->table));
  setStatus(QStringLiteral("已复制 %1 行，可粘贴到任何表格软件。").arg(m_result->table.rowCount()));
}

QStringList MainWindow::openPaths() const {
  QStringList paths;
  for (const auto& book : m_workbooks) paths.append(book->path);
  // Paths still loading are included as well as open workbooks; the list is handed to the
  // exporters together with the table.
  for (auto it = m_loading.cbegin(); it != m_loading.cend(); ++it) paths.append(it.key());
  return paths;
}

void MainWindow::exportResult(bool xlsx) {
  if (!m_result) {
    QMessageBox::information(this, QStringLiteral("Tabvelo"), QStringLiteral("请先点“查询”得到结果，再导出。"));
    return;
  }
  // Only one export runs at a time; another request made meanwhile is ignored.
  if (m_exporting) return;
  const QString suffix = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
  // The save dialog starts in the current workbook's folder.
  const QString startDir = m_workbook >= 0 ? QFileInfo(m_workbooks[m_workbook]->path).absolutePath() : QString();
  const QString path = lz::tools::askSaveFileName(
      this, xlsx ? QStringLiteral("导出为 Excel") : QStringLiteral("导出为 CSV"),
      startDir + QStringLiteral("/查询结果") + suffix,
      xlsx ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("CSV 文件 (*.csv)"), suffix.mid(1));
  if (path.isEmpty()) return;
  m_exporting = true;
  setStatus(QStringLiteral("正在导出到 %1 …").arg(QFileInfo(path).fileName()));
  // The task keeps its own reference to the result, so the table and its workbooks stay alive
  // until the export ends.
  const auto result = m_result;
  const QStringList sources = openPaths();
  // closing is captured by shared pointer; the destructor sets it and then waits for the pool.
  m_pool.start([this, result, sources, path, xlsx, closing = m_closing] {
    QString error;
    const bool ok = xlsx ? exportXlsx(result->table, path, sources, &error, closing.get())
                         : exportCsv(result->table, path, sources, &error, closing.get());
    QMetaObject::invokeMethod(
        this,
        [this, ok, error, path, rows = result->table.rowCount()] {
          // m_exporting is cleared on the GUI thread on both success and failure, which allows
          // queries, closing and exports again.
          m_exporting = false;
          if (!ok) {
            setStatus(error);
            QMessageBox::warning(this, QStringLiteral("Tabvelo"), error);
            return;
          }
          setStatus(QStringLiteral("已导出 %1 行到 %2").arg(rows).arg(path));
        },
        Qt::QueuedConnection);
  });
}

void MainWindow::showHelp() {
  QMessageBox::information(this, QStringLiteral("使用说明"), QString::fromUtf8(kHelpText));
}

void MainWindow::setStatus(const QString& text) {
  m_status->setText(text);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted here; dropEvent then keeps only local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  openFiles(paths);
  event->acceptProposedAction();
}

}  // namespace tabvelo
