#pragma once

#include <QObject>
#include <QPointer>

#include "actions/WebSearch.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace lz {

struct LoadedSettings;
struct Platform;
class PlaceholderBinding;

// The web search box (WebSearchEdit with its hint "必应搜索···" and the WebSearchIcon
// magnifier) and the four quick-launch buttons CmdButton, CalculatorButton,
// MyComputerButton and BrowserButton of the main window.
class WebSearchController : public QObject {
  Q_OBJECT
 public:
  WebSearchController(QWidget& mainWindow, Platform& platform, const LoadedSettings& settings);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectButton(QWidget& mainWindow, const char* objectName, void (QuickLaunch::*action)());

  QPointer<QLineEdit> m_edit;
  QPointer<QWidget> m_icon;
  const QObject* m_watchedIcon = nullptr;  // compared only: valid even while the icon is being destroyed
  PlaceholderBinding* m_placeholder = nullptr;
  WebSearch m_search;
  QuickLaunch m_launch;
};

}  // namespace lz
