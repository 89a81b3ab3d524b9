#include "common/ToolTray.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace lz::tools {

ToolTray::ToolTray(const QIcon& icon, const QString& toolTip, QObject* parent) : QObject(parent), m_menu(new QMenu) {
  m_menu->addAction(QStringLiteral("退出"), qApp, &QCoreApplication::quit);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  m_icon = new QSystemTrayIcon(icon, this);
  m_icon->setToolTip(toolTip);
  m_icon->setContextMenu(m_menu);
  connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) emit activated();
  });
  m_icon->show();
}

ToolTray::~ToolTray() {
  delete m_menu;
}

}  // namespace lz::tools
