#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QColor;
class QMenu;
class QPainter;
class QSystemTrayIcon;

namespace lz::tools {

// A tool's 32×32 icon: a rounded square in `background`, then the tool's own mark on top,
// painted by `drawMark` (antialiased, no pen, no brush set).
QIcon toolIcon(const QColor& background, const std::function<void(QPainter&)>& drawMark);

// A tool's icon in the notification area with "退出" in its menu; nothing at all where the
// desktop has no notification area (the tool then ends with its windows or its caller).
class ToolTray : public QObject {
  Q_OBJECT
 public:
  ToolTray(const QIcon& icon, const QString& toolTip, QObject* parent = nullptr);
  ~ToolTray() override;

  // The menu above "退出", for a tool's own entries.
  QMenu* menu() const { return m_menu; }

 signals:
  void activated();  // left click or double click on the icon

 private:
  QMenu* m_menu = nullptr;
  QSystemTrayIcon* m_icon = nullptr;
};

}  // namespace lz::tools
