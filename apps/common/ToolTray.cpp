/*
 * Paints small tool icons and puts a tool's icon with a quit menu in the notification area,
 * emitting activated() on a click or double click.
 */
#include "common/ToolTray.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace lz::tools {

QIcon toolIcon(const QColor& background, const std::function<void(QPainter&)>& drawMark) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(background);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  painter.setBrush(Qt::NoBrush);
  drawMark(painter);
  painter.end();
  return QIcon(pixmap);
}

// The menu has no parent and is made even without a notification area, so menu() never returns
// null; the tray icon does not own it, so the destructor deletes it.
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
