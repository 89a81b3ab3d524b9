/*
 * Turns the static item table into live Qt menus, then finds their actions again by object name.
 * fillMenu walks the whole table, keeps only the rows of one menu and names each action from its
 * row; findMenuItem depends on those names.
 */
#include "shell/MenuBuilder.h"

#include <QAction>
#include <QMenu>

namespace lz {

void fillMenu(QMenu& target, MenuId menu) {
  const auto items = menuItems();
  QMenu* submenu = nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItemSpec& item = items[i];
    if (item.menu != menu) continue;
    if (item.separatorBefore) target.addSeparator();
    const QString caption = QString::fromUtf8(item.caption);
    QAction* action = nullptr;
    // A row marked inSubmenu goes into the last submenu opened. The row before it becomes that
    // submenu's title, found by looking one row ahead.
    if (item.inSubmenu && submenu) {
      action = submenu->addAction(caption);
    } else if (i + 1 < items.size() && items[i + 1].inSubmenu) {
      submenu = target.addMenu(caption);
      submenu->setObjectName(QString::fromLatin1(item.name) + QStringLiteral(".Submenu"));
      action = submenu->menuAction();
    } else {
      action = target.addAction(caption);
    }
    action->setObjectName(QString::fromLatin1(item.name));
  }
}

QAction* findMenuItem(const QObject& root, MenuItemId id) {
  return root.findChild<QAction*>(QString::fromLatin1(menuItem(id).name));
}

}  // namespace lz
