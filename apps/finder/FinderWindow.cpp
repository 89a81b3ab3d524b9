/*
 * The main search window: a search box, a result table backed by ResultModel, and File and Search
 * menus. Every change of text, match option or sort column becomes a QueryRequest for the
 * QueryRunner, whose answers are posted back to this thread and shown only if still the latest.
 * The index lives in m_holder and is swapped or changed only under its lock. A build thread walks
 * the scope, reads sizes and times and saves the file, then passes index, stats and watcher
 * through m_readyMutex to takeBuiltIndex and takeStats. After that, watcher reports are read
 * through a socket notifier and applied in timed batches.
 */
#include "finder/FinderWindow.h"

#include <qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "finder/ResultModel.h"

namespace lz::finder {
namespace {

// Time between automatic rescans; takeStats restarts the timer, so the 30 minutes count from the
// end of the last build, not its start.
constexpr int kRescanMinutes = 30;
// Watcher reports are collected for this long and then applied together: the single-shot timer is
// only started when idle, so a burst of reports costs one apply and one query.
constexpr int kBatchMs = 400;

// Looks the atom up with a blocking round trip; with only_if_exists 0 the server creates an
// unknown name. A failed request gives XCB_ATOM_NONE. The reply is allocated by xcb, hence
// std::free, which accepts null.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// A start of the tool is the user asking for it, so the window must come to the front even
// when another program has the focus. Qt's own request carries the time of the last event
// this program saw, which the X server and window managers may refuse as stale; this asks
// with the current time, as a pager does, and without a window manager sets the focus itself.
void activateFromOutside(QWidget& window) {
  // Only meaningful on X11: without a native X11 connection the function does nothing and Qt's own
  // request is all there is.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  const auto id = static_cast<xcb_window_t>(window.winId());
  // The first screen's root window receives the activation request and holds the window manager
  // check property.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_atom_t active = internAtom(connection, "_NET_ACTIVE_WINDOW");
  const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK");
  // A window manager following the EWMH convention sets _NET_SUPPORTING_WM_CHECK on the root; a
  // non-empty value is taken as proof that one is running.
  xcb_get_property_reply_t* wm = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
  const bool windowManager = wm && xcb_get_property_value_length(wm) > 0;
  std::free(wm);
  if (windowManager) {
    // The _NET_ACTIVE_WINDOW request goes to the root with the substructure masks, so it reaches
    // the window manager rather than this window.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = active;
    message.data.data32[0] = 2;  // source: a pager, which window managers obey
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  } else {
    // Without a window manager nothing else stacks or focuses windows, so the window raises itself
    // and takes the focus, which falls back to the parent if the window goes away.
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
  }
  // xcb buffers requests; the flush sends them now instead of at Qt's next flush.
  xcb_flush(connection);
}

}  // namespace

// Narrows the settings file to owner read and write; called after every save, and skipped while
// the file does not exist yet.
void keepConfigPrivate(const QString& configFile) {
  if (QFile::exists(configFile)) QFile::setPermissions(configFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

FinderWindow::FinderWindow(FinderSettings settings, QWidget* parent)
    : QMainWindow(parent), m_settings(std::move(settings)) {
  setObjectName(QStringLiteral("FinderWindow"));
  // The callback is posted as a queued call, so showResult always runs on this window's thread
  // whatever thread hands the result over.
  m_runner = std::make_unique<QueryRunner>(m_holder, [this](QueryResult result) {
    QMetaObject::invokeMethod(
        this, [this, r = std::move(result)]() mutable { showResult(std::move(r)); }, Qt::QueuedConnection);
  });
  // Only the mount points are kept here, for applyChanges; rebuildIndex computes the scope afresh
  // for each walk.
  const WalkScope walkScope = m_settings.root.isEmpty() ? localDiskScope() : folderScope(m_settings.root.toStdString());
  m_mountPoints = walkScope.mountPoints;
  buildUi();
  // After buildUi, because it sets the view's column widths and the option actions' check states.
  loadConfig();

  // Repaints the status every 250 ms while a build runs, showing the builder's progress count.
  m_progressTimer = new QTimer(this);
  m_progressTimer->setInterval(250);
  connect(m_progressTimer, &QTimer::timeout, this, &FinderWindow::updateStatus);
  m_rescanTimer = new QTimer(this);
  m_rescanTimer->setInterval(kRescanMinutes * 60 * 1000);
  connect(m_rescanTimer, &QTimer::timeout, this, &FinderWindow::rebuildIndex);
  m_rescanTimer->start();
  m_batchTimer = new QTimer(this);
  m_batchTimer->setSingleShot(true);
  m_batchTimer->setInterval(kBatchMs);
  connect(m_batchTimer, &QTimer::timeout, this, &FinderWindow::applyPendingChanges);

  // A saved index for the same scope serves at once; the walk that follows then replaces it when
  // complete, instead of showing names early.
  loadSavedIndex();
  rebuildIndex();
}

// The build thread is stopped and joined first so it no longer touches the window. m_dirty is set
// only by applied watcher changes and cleared by takeStats, so only live edits since the last
// build cause a save here.
FinderWindow::~FinderWindow() {
  stopBuilding();
  m_runner.reset();
  // A failed save costs only time: the next start walks the disks again.
  if (m_dirty && m_holder.index) (void)m_holder.index->save(m_settings.indexFile.toStdString(), scope());
}

// Stored in the saved file and compared by load(), so an index walked for another root is never
// reused; a root of "/data" gives "folder:/data".
std::string FinderWindow::scope() const {
  return m_settings.root.isEmpty() ? std::string("local disks") : "folder:" + m_settings.root.toStdString();
}

void FinderWindow::buildUi() {
  setWindowTitle(QStringLiteral("Everything"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 0);
  m_searchBox = new QLineEdit(central);
  m_searchBox->setObjectName(QStringLiteral("SearchBox"));
  m_searchBox->setPlaceholderText(QStringLiteral("输入文件名搜索"));
  m_searchBox->setClearButtonEnabled(true);
  // The filter gives Enter, Down and Up their meaning in the box and the list (see eventFilter).
  m_searchBox->installEventFilter(this);
  layout->addWidget(m_searchBox);

  m_model = new ResultModel(m_holder, this);
  m_view = new QTableView(central);
  m_view->setObjectName(QStringLiteral("ResultList"));
  m_view->setModel(m_model);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_view->setShowGrid(false);
  m_view->setWordWrap(false);
  m_view->setAlternatingRowColors(true);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows have a fixed height of the font's line height plus 6 pixels.
  m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->horizontalHeader()->setSortIndicatorShown(true);
  m_view->horizontalHeader()->setSectionsClickable(true);
  m_view->setDragEnabled(true);
  m_view->setDragDropMode(QAbstractItemView::DragOnly);
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->installEventFilter(this);
  layout->addWidget(m_view);
  setCentralWidget(central);

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("StatusText"));
  statusBar()->addWidget(m_status, 1);

  // Row actions: in the context menu, and as shortcuts on the list.
  auto* open = new QAction(QStringLiteral("打开"), this);
  open->setObjectName(QStringLiteral("OpenAction"));
  // Open and open-folder act on the current row only; the copy actions act on the whole selection.
  connect(open, &QAction::triggered, this, [this] { openRow(currentRow()); });
  auto* openFolder = new QAction(QStringLiteral("打开所在文件夹"), this);
  openFolder->setObjectName(QStringLiteral("OpenFolderAction"));
  connect(openFolder, &QAction::triggered, this, [this] { openFolderOfRow(currentRow()); });
  auto* copyPath = new QAction(QStringLiteral("复制完整路径"), this);
  copyPath->setObjectName(QStringLiteral("CopyPathAction"));
  copyPath->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  // The copy shortcuts live on the list only, so Ctrl+C in the search box still copies its text.
  copyPath->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copyPath, &QAction::triggered, this, &FinderWindow::copyPaths);
  auto* copyName = new QAction(QStringLiteral("复制文件名"), this);
  copyName->setObjectName(QStringLiteral("CopyNameAction"));
  copyName->setShortcut(QKeySequence::Copy);
  copyName->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copyName, &QAction::triggered, this, &FinderWindow::copyNames);
  m_view->addAction(copyPath);
  m_view->addAction(copyName);
  // A right click on an unselected row selects just that row; on a selected row it only moves the
  // current row, so the menu's copy actions keep the whole multi-row selection.
  connect(m_view, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
    const QModelIndex index = m_view->indexAt(at);
    if (!index.isValid()) return;
    if (!m_view->selectionModel()->isRowSelected(index.row(), {}))
      m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
      m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ResultMenu"));
    menu.addAction(open);
    menu.addAction(openFolder);
    menu.addSeparator();
    menu.addAction(copyPath);
    menu.addAction(copyName);
    // exec() blocks until the menu closes, so the stack-allocated menu outlives its use.
    menu.exec(m_view->viewport()->mapToGlobal(at));
  });
  connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { openRow(index.row()); });

  // Menus.
  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  QAction* refresh = fileMenu->addAction(QStringLiteral("刷新索引"), this, &FinderWindow::rebuildIndex);
  refresh->setObjectName(QStringLiteral("RefreshAction"));
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  fileMenu->addSeparator();
  fileMenu->addAction(QStringLiteral("退出"), qApp, &QCoreApplication::quit)
      ->setObjectName(QStringLiteral("QuitAction"));
  QMenu* searchMenu = menuBar()->addMenu(QStringLiteral("搜索(&S)"));
  // Each Search option is a checkable action whose every toggle starts a new query with the
  // current text.
  const auto option = [&](const char* text, const char* name, QKeySequence key) {
    QAction* action = searchMenu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setShortcut(key);
    connect(action, &QAction::toggled, this, &FinderWindow::submitQuery);
    return action;
  };
  m_matchCase = option("区分大小写", "MatchCaseAction", QKeySequence(Qt::CTRL | Qt::Key_I));
  m_wholeWord = option("全字匹配", "WholeWordAction", QKeySequence(Qt::CTRL | Qt::Key_B));
  m_regex = option("正则表达式", "RegexAction", QKeySequence(Qt::CTRL | Qt::Key_R));

  connect(m_searchBox, &QLineEdit::textChanged, this, &FinderWindow::submitQuery);
  // Requests for the order already in force are ignored, so setting the indicator in loadConfig
  // does not start a second query.
  connect(m_model, &ResultModel::sortRequested, this, [this](int column, Qt::SortOrder order) {
    if (column == m_sortColumn && (order == Qt::DescendingOrder) == m_sortDescending) return;
    m_sortColumn = column;
    m_sortDescending = order == Qt::DescendingOrder;
    submitQuery();
  });
}

void FinderWindow::loadConfig() {
  QSettings config(m_settings.configFile, QSettings::IniFormat);
  // 820 by 560 when no geometry was saved or it cannot be restored.
  if (!restoreGeometry(config.value(QStringLiteral("window/geometry")).toByteArray())) resize(820, 560);
  const QStringList widths = config.value(QStringLiteral("window/columns")).toStringList();
  const int defaults[] = {260, 330, 90};
  for (int column = 0; column < 3; ++column) {
    // A missing, zero or unreadable width ("abc" reads as 0) falls back to the default; the fourth
    // column stretches to the window's edge.
    const int width = column < widths.size() ? widths[column].toInt() : 0;
    m_view->setColumnWidth(column, width > 0 ? width : defaults[column]);
  }
  // Clamped to 0–3, the values of SortColumn, because submitQuery casts it straight to that enum.
  m_sortColumn = std::clamp(config.value(QStringLiteral("search/sortColumn"), 0).toInt(), 0, 3);
  m_sortDescending = config.value(QStringLiteral("search/sortDescending"), false).toBool();
  // Blocked until the function ends, so restoring three check states does not submit three
  // queries.
  const QSignalBlocker blockCase(m_matchCase), blockWord(m_wholeWord), blockRegex(m_regex);
  m_matchCase->setChecked(config.value(QStringLiteral("search/matchCase"), false).toBool());
  m_wholeWord->setChecked(config.value(QStringLiteral("search/wholeWord"), false).toBool());
  m_regex->setChecked(config.value(QStringLiteral("search/regex"), false).toBool());
  // Setting the indicator asks the model to sort, which only starts a query once.
  m_view->horizontalHeader()->setSortIndicator(m_sortColumn,
                                               m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  m_view->setSortingEnabled(true);
}

void FinderWindow::saveConfig() const {
  QSettings config(m_settings.configFile, QSettings::IniFormat);
  config.setValue(QStringLiteral("window/geometry"), saveGeometry());
  QStringList widths;
  for (int column = 0; column < 3; ++column) widths << QString::number(m_view->columnWidth(column));
  config.setValue(QStringLiteral("window/columns"), widths);
  config.setValue(QStringLiteral("search/sortColumn"), m_sortColumn);
  config.setValue(QStringLiteral("search/sortDescending"), m_sortDescending);
  config.setValue(QStringLiteral("search/matchCase"), m_matchCase->isChecked());
  config.setValue(QStringLiteral("search/wholeWord"), m_wholeWord->isChecked());
  config.setValue(QStringLiteral("search/regex"), m_regex->isChecked());
  config.sync();
  keepConfigPrivate(m_settings.configFile);
}

// Settings are saved on every close, including when the window only hides to the notification
// area.
void FinderWindow::closeEvent(QCloseEvent* event) {
  saveConfig();
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    // The tool stays in the notification area with its index warm; 退出 there ends it.
    hide();
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// A missing, damaged, other-version or other-scope file leaves the holder empty, which makes the
// next walk show names as soon as they are listed.
void FinderWindow::loadSavedIndex() {
  auto index = FileIndex::load(m_settings.indexFile.toStdString(), scope());
  if (!index) return;
  {
    std::unique_lock lock(m_holder.lock);
    m_holder.index = std::move(index);
  }
  submitQuery();
}

// A request during a build is remembered, not started: any number of them collapse into one rescan
// that takeStats starts when the build ends.
void FinderWindow::rebuildIndex() {
  if (m_building) {
    m_rebuildAgain = true;
    return;
  }
  // A finished thread is still joinable; assigning a new thread to a joinable std::thread
  // terminates the program, so it is joined first.
  if (m_buildThread.joinable()) m_buildThread.join();
  m_building = true;
  // The builder is handed this flag; stopBuilding sets it to end the walk early.
  m_stopBuild = false;
  const WalkScope walkScope = m_settings.root.isEmpty() ? localDiskScope() : folderScope(m_settings.root.toStdString());
  m_builder = std::make_shared<IndexBuilder>(walkScope, m_stopBuild);
  const std::string indexFile = m_settings.indexFile.toStdString();
  const std::string savedScope = scope();
  const std::string home = QDir::homePath().toStdString();
  // With nothing to show yet (no saved index), the names are shown as soon as they are listed;
  // otherwise the current index serves, kept current, until the new one is complete.
  const bool showNamesEarly = !m_holder.index;
  // The thread gets copies of the path, scope and home strings and its own share of the builder,
  // so it reads no window settings and the builder outlives a later m_builder change.
  m_buildThread = std::thread([this, builder = m_builder, indexFile, savedScope, home, showNamesEarly] {
    // The watches go in while the folders are listed, so nothing that changes during the
    // walk is lost: it is in the listing or waits in the watcher until the index takes over.
    auto watcher = std::make_unique<IndexWatcher>();
    builder->watchWhileWalking(*watcher, home);
    std::unique_ptr<FileIndex> index = builder->build();
    // A walk that produced nothing ends the thread without handing anything to the window.
    if (!index) return;
    const FileIndex* names = index.get();  // kept alive by the window or by `index` until takeStats()
    if (showNamesEarly) {
      {
        std::lock_guard lock(m_readyMutex);
        m_readyIndex = std::move(index);
      }
      QMetaObject::invokeMethod(this, &FinderWindow::takeBuiltIndex, Qt::QueuedConnection);
    }
    // Then sizes and times and the saved file; the index is only read meanwhile.
    std::vector<std::uint64_t> sizes;
    std::vector<std::uint32_t> mtimes;
    if (!builder->readStats(*names, sizes, mtimes)) return;
    watcher->drain();
    // Unsaved, the index still serves this run; the next start builds it again.
    (void)names->save(indexFile, savedScope, &sizes, &mtimes);
    {
      std::lock_guard lock(m_readyMutex);
      // When the names went out early, `index` is empty and m_readyIndex is left alone:
      // takeBuiltIndex has taken it, or it still waits and takeStats swaps it in.
      if (index) m_readyIndex = std::move(index);
      m_readySizes = std::move(sizes);
      m_readyMtimes = std::move(mtimes);
      m_readyWatcher = std::move(watcher);
    }
    QMetaObject::invokeMethod(this, &FinderWindow::takeStats, Qt::QueuedConnection);
  });
  // The status shows the walk's progress at once and then every 250 ms.
  m_progressTimer->start();
  updateStatus();
}

// Blocks the window's thread until the builder notices the flag and the thread ends.
void FinderWindow::stopBuilding() {
  m_stopBuild = true;
  if (m_buildThread.joinable()) m_buildThread.join();
}

void FinderWindow::swapIndex(std::unique_ptr<FileIndex> index) {
  // The old ids mean nothing in the new index: empty the list before the swap. The old
  // index's watcher and reports go with it.
  m_runner->cancel();
  m_model->setResults({});
  {
    std::unique_lock lock(m_holder.lock);
    m_holder.index = std::move(index);
  }
  // The notifier goes before the watcher so it never listens on a descriptor the watcher has
  // closed; pending reports belonged to the old index's ids.
  delete m_notifier;
  m_notifier = nullptr;
  m_watcher.reset();
  m_pending.clear();
  m_overflow = false;
}

void FinderWindow::takeBuiltIndex() {
  std::unique_ptr<FileIndex> index;
  {
    std::lock_guard lock(m_readyMutex);
    index = std::move(m_readyIndex);
  }
  // Nothing waits when takeStats already took the index.
  if (!index) return;
  // Live updates wait until the index has its sizes (takeStats); the watcher keeps what it
  // sees meanwhile.
  swapIndex(std::move(index));
  submitQuery();
}

void FinderWindow::takeStats() {
  std::unique_ptr<FileIndex> index;
  std::unique_ptr<IndexWatcher> watcher;
  std::vector<std::uint64_t> sizes;
  std::vector<std::uint32_t> mtimes;
  {
    std::lock_guard lock(m_readyMutex);
    index = std::move(m_readyIndex);
    sizes = std::move(m_readySizes);
    mtimes = std::move(m_readyMtimes);
    watcher = std::move(m_readyWatcher);
  }
  // Present only when the names were not handed over early; otherwise the index swapped in by
  // takeBuiltIndex is already in the holder.
  if (index) swapIndex(std::move(index));
  // Queries are cancelled before the sizes and times are written under the exclusive lock.
  m_runner->cancel();
  {
    std::unique_lock lock(m_holder.lock);
    // applyStats fills the first sizes.size() entries, those walked by this build.
    if (m_holder.index) m_holder.index->applyStats(sizes, mtimes);
  }
  // Assigning empty vectors frees their buffers (clear() would keep the capacity), so
  // releaseFreeMemory can return those pages too.
  sizes = {};
  mtimes = {};
  // The old index and the walk's buffers are gone: hand their pages back to the system, or
  // the tool would keep the memory of both indexes after every rescan.
  releaseFreeMemory();
  // The index now matches the file the build thread has just tried to save.
  m_dirty = false;
  m_watcher = std::move(watcher);
  // A watcher without a usable descriptor gives no live updates; the index then changes only on
  // the next rescan.
  if (m_watcher && m_watcher->fd() >= 0) {
    m_notifier = new QSocketNotifier(m_watcher->fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FinderWindow::readWatcher);
    readWatcher();  // what changed during the walk
  }
  m_building = false;
  m_progressTimer->stop();
  m_rescanTimer->start();  // the next rescan counts from now
  submitQuery();
  // A rescan asked for during this build starts now, once.
  if (m_rebuildAgain) {
    m_rebuildAgain = false;
    rebuildIndex();
  }
}

// Appends new reports to m_pending and may set m_overflow; the batch timer starts only if idle, so
// reports within 400 ms of the first are applied together.
void FinderWindow::readWatcher() {
  if (!m_watcher) return;
  m_watcher->readChanges(m_pending, m_overflow);
  if (!m_batchTimer->isActive()) m_batchTimer->start();
}

void FinderWindow::applyPendingChanges() {
  if (m_overflow) {
    // The kernel dropped reports: only a fresh walk is right again.
    m_pending.clear();
    m_overflow = false;
    rebuildIndex();
    return;
  }
  // Nothing happens when no reports wait, no index is loaded or no watcher is active.
  if (m_pending.empty() || !m_holder.index || !m_watcher) return;
  m_runner->cancel();
  bool changed;
  {
    std::unique_lock lock(m_holder.lock);
    // Edits the index in place under the exclusive lock; the result says whether any entry was
    // added, changed or deleted.
    changed = applyChanges(*m_holder.index, m_pending, *m_watcher, m_mountPoints);
  }
  m_pending.clear();
  // Reports that changed nothing neither mark the index for saving nor start a query.
  if (!changed) return;
  m_dirty = true;
  submitQuery();
}

void FinderWindow::submitQuery() {
  QueryRequest request;
  request.text = m_searchBox->text().toStdString();
  request.options.matchCase = m_matchCase->isChecked();
  request.options.wholeWord = m_wholeWord->isChecked();
  request.options.regex = m_regex->isChecked();
  request.column = static_cast<SortColumn>(m_sortColumn);
  request.descending = m_sortDescending;
  const QString text = m_searchBox->text();
  // The title follows the query, for example "report - Everything", or just "Everything" for an
  // empty box.
  setWindowTitle(text.isEmpty() ? QStringLiteral("Everything") : text + QStringLiteral(" - Everything"));
  m_runner->submit(std::move(request));
}

void FinderWindow::showResult(QueryResult result) {
  // Each submit raises the runner's generation, so answers to earlier keystrokes are dropped.
  if (result.generation != m_runner->generation()) return;  // an older keystroke
  m_error = QString::fromStdString(result.error);
  // Keep the row the user is on when only the rest of the same list arrives.
  const int row = currentRow();
  // The row is kept only when a complete result follows a first screen of exactly kFirstScreen
  // rows, that is the rest of the same list arriving.
  const bool keepRow = result.complete && m_model->resultCount() == QueryRunner::kFirstScreen && row >= 0;
  m_model->setResults(std::move(result.ids));
  // The kept row may be past the end of the new list, in which case no row is selected.
  if (keepRow && row < m_model->rowCount())
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  updateStatus();
}

void FinderWindow::updateStatus() {
  QString text;
  // A regular expression error takes precedence; during a build the builder's running count shows,
  // otherwise the number of results, with the locale's digit grouping.
  if (!m_error.isEmpty())
    text = QStringLiteral("正则表达式有误: ") + m_error;
  else if (m_building)
    text =
        QStringLiteral("正在索引… %1 个对象").arg(QLocale().toString(static_cast<qulonglong>(m_builder->progress())));
  else
    text = QStringLiteral("%1 个对象").arg(QLocale().toString(static_cast<qulonglong>(m_model->resultCount())));
  m_status->setText(text);
}

void FinderWindow::bringToFront() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  // The X11 request in activateFromOutside is used only on the xcb platform.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    activateFromOutside(*this);
    // The focus cannot go to a window that is not mapped yet (a first show): ask again once it is.
    if (QWindow* handle = windowHandle(); handle && !handle->isExposed()) {
      m_activateWhenExposed = true;
      // Removed before installing so repeated calls leave a single filter on the window handle.
      handle->removeEventFilter(this);
      handle->installEventFilter(this);
    }
  }
  // The query text is selected so typing replaces it.
  m_searchBox->setFocus(Qt::OtherFocusReason);
  m_searchBox->selectAll();
}

bool FinderWindow::eventFilter(QObject* watched, QEvent* event) {
  // The delayed activation from bringToFront happens once, on the first expose of the window.
  if (event->type() == QEvent::Expose && watched == windowHandle() && m_activateWhenExposed &&
      windowHandle()->isExposed()) {
    m_activateWhenExposed = false;
    activateFromOutside(*this);
  }
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Enter in the box or the list opens the current row, or the first row when none is current;
  // with Ctrl it opens the containing folder.
  if (enter) {
    int row = currentRow();
    if (row < 0 && m_model->rowCount() > 0) row = 0;
    if (key->modifiers() & Qt::ControlModifier)
      openFolderOfRow(row);
    else
      openRow(row);
    return true;
  }
  // Down and PageDown leave the box for the list and select the first row if none is current; they
  // are consumed even when the list is empty.
  if (watched == m_searchBox && (key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown)) {
    if (m_model->rowCount() == 0) return true;
    m_view->setFocus(Qt::TabFocusReason);
    if (currentRow() < 0)
      m_view->selectionModel()->setCurrentIndex(m_model->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
  }
  // Up on the first row goes back to the box, but only without modifiers, so Shift+Up still
  // extends the selection.
  if (watched == m_view && key->key() == Qt::Key_Up && currentRow() == 0 && key->modifiers() == Qt::NoModifier) {
    m_searchBox->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

int FinderWindow::currentRow() const {
  const QModelIndex current = m_view->selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

std::vector<int> FinderWindow::selectedRows() const {
  std::vector<int> rows;
  for (const auto& index : m_view->selectionModel()->selectedRows()) rows.push_back(index.row());
  // Sorted so copied lines follow the list's order; with nothing selected the current row stands
  // in.
  std::sort(rows.begin(), rows.end());
  if (rows.empty() && currentRow() >= 0) rows.push_back(currentRow());
  return rows;
}

void FinderWindow::openRow(int row) {
  const QByteArray path = m_model->pathBytes(row);
  if (!path.isEmpty()) QDesktopServices::openUrl(urlFromPathBytes(path));
}

void FinderWindow::openFolderOfRow(int row) {
  QByteArray path = m_model->pathBytes(row);
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return;
  // Cut at the last slash: "/home/a/b.txt" gives "/home/a", and "/b.txt" gives "/" because the
  // slash is at 0.
  path.truncate(slash == 0 ? 1 : slash);
  QDesktopServices::openUrl(urlFromPathBytes(path));
}

void FinderWindow::copyPaths() {
  QStringList texts;
  for (int row : selectedRows()) texts << QString::fromUtf8(m_model->pathBytes(row));
  // One path per line; nothing is copied when no row is selected or current.
  if (!texts.isEmpty()) QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
}

void FinderWindow::copyNames() {
  QStringList texts;
  for (int row : selectedRows()) texts << QString::fromUtf8(m_model->nameBytes(row));
  if (!texts.isEmpty()) QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
}

}  // namespace lz::finder
