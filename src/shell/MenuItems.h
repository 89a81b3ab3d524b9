#pragma once

#include <span>

namespace lz {

// The panel's pop-up menus.
enum class MenuId { ItemMenu, TrayMenu, SearchResultMenu, MemoMenu, FolderTabMenu };

// Every item of every menu. Handlers find items by these ids, never by their captions: some
// captions change while the program runs (the pin item, "打开项目所在目录(&A)").
enum class MenuItemId {
  Hide,
  Pin,
  Quit,
  Open,
  Copy,
  Cut,
  New,
  NewWord,
  NewExcel,
  NewPowerPoint,
  NewText,
  AddTool,
  AddFolder,
  Paste,
  Rename,
  Delete,
  DeleteAll,
  IconView,
  DetailView,
  OpenFolder,
  TrayMinimise,
  TrayShow,
  TrayQuit,
  SearchRun,
  SearchCopyPath,
  SearchOpenFolder,
  MemoAdd,
  MemoOpen,
  MemoPassword,
  MemoDelete,
  MemoDeleteAll,
  FolderTabRemove,
  FolderTabRename,
};

struct MenuItemSpec {
  MenuItemId id;
  MenuId menu;
  const char* name;     // object name of the item, for tests and tools
  const char* caption;  // the text first shown
  bool inSubmenu;       // lies in the submenu opened by the item above
  bool separatorBefore;
};

// All items, menu by menu, in the order they appear.
std::span<const MenuItemSpec> menuItems();
const MenuItemSpec& menuItem(MenuItemId id);
const char* menuName(MenuId menu);

}  // namespace lz
