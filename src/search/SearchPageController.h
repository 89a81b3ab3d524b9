#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DialogScope.h"

class QComboBox;
class QLineEdit;
class QListView;
class QMenu;
class QPoint;
class QAbstractButton;
class QWidget;

namespace lz {

class Clipboard;
struct Platform;
class SearchResultModel;
class PlaceholderBinding;
class SearchPage;

// Drives the search page of the main window: SearchNameEdit, SearchStartButton,
// SearchStopButton, SearchScopeCombo and SearchResultList (a list view, given its rows
// here), found by object name.
class SearchPageController : public QObject {
  Q_OBJECT
 public:
  SearchPageController(QWidget& mainWindow, Platform& platform, DialogScopeFactory dialogs = {});
  ~SearchPageController() override;

  // Refills SearchScopeCombo; the main window calls it whenever the search page becomes current.
  void fillScope();
  void startSearch();
  void stopSearch();

  QMenu* resultMenu() const { return m_resultMenu; }
  SearchResultModel* resultModel() const { return m_results; }

 private:
  // What the workers hand over, kept in arrival order so a run's end follows its results.
  struct Delivery {
    std::uint64_t run = 0;
    std::vector<std::string> paths;
    bool finished = false;
  };
  void queueDelivery(Delivery delivery);
  void drainDeliveries();
  void appendResults(std::uint64_t run, const std::vector<std::string>& paths);
  void showResultMenu(const QPoint& position);
  std::vector<std::string> scopeItems() const;
  std::string selectedPath() const;
  void buildResultMenu(QWidget& mainWindow);

  QPointer<QLineEdit> m_nameEdit;
  QPointer<QAbstractButton> m_startButton;
  QPointer<QAbstractButton> m_stopButton;
  QPointer<QComboBox> m_scopeCombo;
  QPointer<QListView> m_resultList;
  SearchResultModel* m_results = nullptr;
  std::unique_ptr<Clipboard> m_ownClipboard;  // without the platform's
  QMenu* m_resultMenu = nullptr;
  PlaceholderBinding* m_placeholder = nullptr;
  std::mutex m_deliveriesMutex;
  std::deque<Delivery> m_deliveries;
  bool m_drainPosted = false;
  std::unique_ptr<SearchPage> m_page;  // last: its workers end before the queue goes
};

}  // namespace lz
