/*
 * Connects the search page's widgets, each found by object name and each allowed to be absent, to
 * a SearchPage that runs the searches. Worker callbacks push Deliveries onto a mutex-guarded queue
 * and post at most one drain at a time to the event loop. drainDeliveries then passes them on in
 * arrival order, in slices of about 15 ms: results go to the model only for the current run, and
 * run ends go to SearchPage. The result menu's commands act on the first selected row's raw path
 * bytes.
 */
#include "search/SearchPageController.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <functional>

#include "actions/PlaceholderBinding.h"
#include "platform/Platform.h"
#include "platform/linux/QtClipboard.h"
#include "search/SearchPage.h"
#include "search/SearchResultModel.h"
#include "shell/MenuBuilder.h"

namespace lz {
namespace {

// Longest stretch the event loop spends adding results before it looks at input again.
constexpr qint64 kDrainSliceMs = 15;

// The size is passed explicitly, so every byte is copied, embedded NULs included.
QByteArray bytesOf(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu's item `id`, added when the menu lacks it.
QAction* resultMenuItem(QMenu& menu, MenuItemId id) {
  // An action the menu already has for this id is reused, so a menu prepared by the main window
  // keeps its own item.
  if (QAction* found = findMenuItem(menu, id)) return found;
  QAction* added = menu.addAction(QString::fromUtf8(menuItem(id).caption));
  added->setObjectName(QString::fromLatin1(menuItem(id).name));
  return added;
}

}  // namespace

SearchPageController::SearchPageController(QWidget& mainWindow, Platform& platform, DialogScopeFactory dialogs)
    : QObject(&mainWindow),
      m_nameEdit(mainWindow.findChild<QLineEdit*>("SearchNameEdit")),
      m_startButton(mainWindow.findChild<QAbstractButton*>("SearchStartButton")),
      m_stopButton(mainWindow.findChild<QAbstractButton*>("SearchStopButton")),
      m_scopeCombo(mainWindow.findChild<QComboBox*>("SearchScopeCombo")),
      m_resultList(mainWindow.findChild<QListView*>("SearchResultList")) {
  FileSearch::Callbacks callbacks;
  // Called on worker threads: queue for the event loop.
  callbacks.results = [this](std::uint64_t run, std::vector<std::string> paths) {
    // The paths are moved into the queue, so on the worker's thread this only locks, pushes and
    // possibly posts.
    queueDelivery({run, std::move(paths), false});
  };
  callbacks.finished = [this](std::uint64_t run) { queueDelivery({run, {}, true}); };
  m_page = std::make_unique<SearchPage>(*platform.ui, *platform.shell, std::move(callbacks), std::move(dialogs));
  Clipboard* clipboard = platform.clipboard;
  // Without a platform clipboard, the controller makes and owns a QtClipboard. The page keeps only
  // the raw pointer, and m_page is declared after m_ownClipboard, so m_page is destroyed first.
  if (!clipboard) clipboard = (m_ownClipboard = std::make_unique<QtClipboard>()).get();
  m_page->setClipboard(clipboard);

  m_placeholder = new PlaceholderBinding(m_nameEdit, kSearchNamePlaceholder, QColor(192, 192, 192), this);
  if (m_startButton) connect(m_startButton, &QAbstractButton::clicked, this, &SearchPageController::startSearch);
  if (m_stopButton) connect(m_stopButton, &QAbstractButton::clicked, this, &SearchPageController::stopSearch);
  if (m_nameEdit)
    connect(m_nameEdit, &QLineEdit::returnPressed, this, [this] {
      // Focus moves to the result list even when no run started, unlike a click on the start
      // button.
      startSearch();
      if (m_resultList) m_resultList->setFocus();
    });
  if (m_resultList) {
    m_results = new SearchResultModel(this);
    m_resultList->setModel(m_results);
    // A million rows stay quick to add and scroll when every row has one height.
    m_resultList->setUniformItemSizes(true);
    // Batched layout places items in batches, so the event loop is not held while a long list is
    // laid out.
    m_resultList->setLayoutMode(QListView::Batched);
    m_resultList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_resultList, &QListView::customContextMenuRequested, this, &SearchPageController::showResultMenu);
  }
  buildResultMenu(mainWindow);
  fillScope();
}

SearchPageController::~SearchPageController() = default;

void SearchPageController::buildResultMenu(QWidget& mainWindow) {
  // The main window lays out and styles its menus; a window without this one gets a plain menu.
  m_resultMenu = mainWindow.findChild<QMenu*>("SearchResultMenu");
  if (!m_resultMenu) {
    m_resultMenu = new QMenu(&mainWindow);
    m_resultMenu->setObjectName("SearchResultMenu");
  }
  const std::pair<MenuItemId, std::function<void(const std::string&)>> commands[] = {
      {MenuItemId::SearchRun, [this](const std::string& path) { m_page->runFile(path); }},
      {MenuItemId::SearchCopyPath, [this](const std::string& path) { m_page->copyPath(path); }},
      {MenuItemId::SearchOpenFolder, [this](const std::string& path) { m_page->openContainingFolder(path); }},
  };
  for (const auto& [id, command] : commands) {
    QAction* action = resultMenuItem(*m_resultMenu, id);
    // command is copied into the lambda because the commands array ends with this function. An
    // empty selection runs nothing.
    connect(action, &QAction::triggered, this, [this, command = command] {
      if (const std::string path = selectedPath(); !path.empty()) command(path);
    });
  }
}

void SearchPageController::fillScope() {
  if (!m_scopeCombo) return;
  m_scopeCombo->clear();
  for (const auto& item : SearchPage::scopeItems(readMountTable()))
    m_scopeCombo->addItem(QFile::decodeName(bytesOf(item)), bytesOf(item));
  m_scopeCombo->setCurrentIndex(0);
}

std::vector<std::string> SearchPageController::scopeItems() const {
  std::vector<std::string> items;
  if (!m_scopeCombo) return items;
  for (int i = 0; i < m_scopeCombo->count(); ++i) {
    const QVariant raw = m_scopeCombo->itemData(i);
    // Items without data, such as ones added elsewhere as plain text, are turned back into bytes
    // with the file-name encoding.
    items.push_back(raw.isValid() ? raw.toByteArray().toStdString()
                                  : QFile::encodeName(m_scopeCombo->itemText(i)).toStdString());
  }
  return items;
}

void SearchPageController::startSearch() {
  if (!m_nameEdit) return;
  // Taking the focus removes the hint, exactly as clicking into the box does.
  m_nameEdit->setFocus();
  // Applying focus-in directly removes the hint even if setFocus did not deliver a focus event, so
  // the hint text is not read as the search text.
  m_placeholder->applyFocusIn();
  const std::string text = m_nameEdit->text().toStdString();
  const int selected = m_scopeCombo ? m_scopeCombo->currentIndex() : 0;
  // The list is cleared only after SearchPage accepted the run. A refused start keeps the previous
  // results on screen.
  if (!m_page->start(text, selected, scopeItems())) return;
  if (m_resultList) m_resultList->setFocus();
  if (m_results) m_results->clear();
}

void SearchPageController::stopSearch() {
  m_page->stop();
}

void SearchPageController::queueDelivery(Delivery delivery) {
  bool drainDue = false;
  {
    std::lock_guard lock(m_deliveriesMutex);
    m_deliveries.push_back(std::move(delivery));
    // Only a delivery that finds no drain pending posts one. The flag stays set until a drain sees
    // the queue empty, so the deliveries in between ride on that drain.
    drainDue = !std::exchange(m_drainPosted, true);
  }
  // A queued call, so drainDeliveries runs on the controller's thread and not the worker's.
  if (drainDue) QMetaObject::invokeMethod(this, &SearchPageController::drainDeliveries, Qt::QueuedConnection);
}

void SearchPageController::drainDeliveries() {
  QElapsedTimer elapsed;
  elapsed.start();
  for (;;) {
    Delivery delivery;
    {
      std::lock_guard lock(m_deliveriesMutex);
      if (m_deliveries.empty()) {
        // The flag is reset under the lock in the same step as seeing the queue empty, so the next
        // queued delivery is sure to post a new drain.
        m_drainPosted = false;
        return;
      }
      // Each delivery is taken out under the lock but handled outside it, so workers are never
      // blocked while rows are added.
      delivery = std::move(m_deliveries.front());
      m_deliveries.pop_front();
    }
    if (delivery.finished)
      m_page->finished(delivery.run);
    else
      appendResults(delivery.run, delivery.paths);
    // However fast the walkers find, input and painting get their turn between slices.
    if (elapsed.elapsed() >= kDrainSliceMs) {
      // The remainder waits for a zero-delay timer, which runs after pending input and paint
      // events. m_drainPosted stays true in the meantime, so workers post no extra drain.
      QTimer::singleShot(0, this, &SearchPageController::drainDeliveries);
      return;
    }
  }
}

void SearchPageController::appendResults(std::uint64_t run, const std::vector<std::string>& paths) {
  // Deliveries from an earlier or stopped run are dropped here, because accepts only matches the
  // current run.
  if (m_results && m_page->accepts(run)) m_results->append(paths);
}

std::string SearchPageController::selectedPath() const {
  if (!m_resultList || !m_results) return {};
  const QModelIndexList selected = m_resultList->selectionModel()->selectedIndexes();
  // Only the first selected index is used.
  return selected.isEmpty() ? std::string() : m_results->path(selected.first().row());
}

void SearchPageController::showResultMenu(const QPoint& position) {
  // The menu is offered only when a row is selected, so its commands always find a path.
  if (!m_resultList || !m_resultList->selectionModel()->hasSelection()) return;
  m_resultMenu->popup(m_resultList->viewport()->mapToGlobal(position));
}

}  // namespace lz
