/*
 * Wires the main window's search box, magnifier and four quick-launch buttons, looked up by object
 * name, to a WebSearch and a QuickLaunch built on the platform's shell and processes ports. A
 * PlaceholderBinding keeps the hint in the box, and its signals switch the magnifier on and off.
 * Enter searches through returnPressed, and the magnifier searches through this object's event
 * filter. A missing icon, edit or button gets none of the connections made here.
 */
#include "actions/WebSearchController.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include "actions/PlaceholderBinding.h"
#include "platform/Platform.h"

namespace lz {

WebSearchController::WebSearchController(QWidget& mainWindow, Platform& platform, const LoadedSettings& settings)
    : QObject(&mainWindow),
      m_edit(mainWindow.findChild<QLineEdit*>("WebSearchEdit")),
      m_icon(mainWindow.findChild<QWidget*>("WebSearchIcon")),
      m_search(*platform.shell),
      m_launch(*platform.processes, *platform.shell, settings) {
  m_placeholder = new PlaceholderBinding(m_edit, kWebSearchPlaceholder, QColor(128, 128, 128), this);
  // The magnifier works only while the box holds something the user typed.
  if (m_icon) {
    m_icon->installEventFilter(this);
    m_watchedIcon = m_icon;
    // The magnifier starts enabled only when the edit exists and its current text counts as real
    // text under the binding's rule, so a box showing the hint starts with it disabled.
    m_icon->setEnabled(m_edit && m_placeholder->rule().isRealText(m_edit->text().toStdString()));
    connect(m_placeholder, &PlaceholderBinding::focusGained, m_icon, [this] { m_icon->setEnabled(true); });
    connect(m_placeholder, &PlaceholderBinding::hintShown, m_icon, [this] { m_icon->setEnabled(false); });
  }
  if (m_edit)
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { m_search.enterPressed(m_edit->text().toStdString()); });

  connectButton(mainWindow, "CmdButton", &QuickLaunch::openTerminal);
  connectButton(mainWindow, "CalculatorButton", &QuickLaunch::openCalculator);
  connectButton(mainWindow, "MyComputerButton", &QuickLaunch::openFileManager);
  connectButton(mainWindow, "BrowserButton", &QuickLaunch::openBrowser);
}

void WebSearchController::connectButton(QWidget& mainWindow, const char* objectName, void (QuickLaunch::*action)()) {
  if (auto* button = mainWindow.findChild<QAbstractButton*>(objectName))
    connect(button, &QAbstractButton::clicked, this, [this, action] { (m_launch.*action)(); });
}

bool WebSearchController::eventFilter(QObject* watched, QEvent* event) {
  // The icon may be a picture label or a tool button: a left press is what counts.
  if (watched == m_watchedIcon && m_icon && m_edit && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_icon->isEnabled())
    m_search.iconPressed(m_edit->text().toStdString());
  // The press is never consumed here, so after the search it still reaches the icon as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace lz
