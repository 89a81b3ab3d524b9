#pragma once

#include <map>
#include <optional>
#include <string>

#include "shell/MenuItems.h"

namespace lz {

// What a right click on the list sets before the menu pops up: the enabled state of the
// items it decides and, when it is to change, the new
// caption of "打开项目所在目录(&A)". Items not listed keep their state.
struct ItemMenuState {
  std::map<MenuItemId, bool> enabled;
  std::optional<std::string> openFolderCaption;
};

enum class ItemTabKind { Tools, Folder, Other };

// `toolPath` is the selected tools row's 程序路径; `folderDirectory` the current folder tab's.
ItemMenuState composeItemMenu(ItemTabKind tab, bool rowSelected, const std::string& toolPath,
                              const std::string& folderDirectory);

}  // namespace lz
