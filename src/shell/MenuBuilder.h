#pragma once

#include "shell/MenuItems.h"

class QAction;
class QMenu;
class QObject;

namespace lz {

// Adds the items of `menu` from the item table to `target`, each action named by its id.
void fillMenu(QMenu& target, MenuId menu);
// The item `id` among the children of `root` (a menu or the window that owns it).
QAction* findMenuItem(const QObject& root, MenuItemId id);

}  // namespace lz
