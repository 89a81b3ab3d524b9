/*
 * Defines the one table of every pop-up menu item and the lookups on it. Rows are grouped menu by
 * menu and stand in MenuItemId order, so menuItem indexes the array directly by the id's numeric
 * value. Two static_asserts stop the build when a row is out of place or the length differs from
 * the last id. menuItems hands the table to the menu builder as a span, and menuName gives each
 * menu its object name.
 */
#include "shell/MenuItems.h"

#include <array>

namespace lz {
namespace {

using enum MenuItemId;
constexpr MenuId kItem = MenuId::ItemMenu;
constexpr MenuId kTray = MenuId::TrayMenu;
constexpr MenuId kResult = MenuId::SearchResultMenu;
constexpr MenuId kMemo = MenuId::MemoMenu;
constexpr MenuId kFolderTab = MenuId::FolderTabMenu;

// Columns: id, menu, object name, first caption, inSubmenu, separatorBefore. The four rows after
// New carry inSubmenu, so fillMenu makes New their submenu title; separatorBefore starts a new
// group inside a menu.
constexpr MenuItemSpec kItems[] = {
    {Hide, kItem, "ItemMenu.Hide", "关闭界面（鼠标中键或F1键快捷显示）", false, false},
    {Pin, kItem, "ItemMenu.Pin", "固定界面到桌面", false, false},
    {Quit, kItem, "ItemMenu.Quit", "退出软件", false, false},
    {Open, kItem, "ItemMenu.Open", "打开", false, true},
    {Copy, kItem, "ItemMenu.Copy", "复制文档", false, false},
    {Cut, kItem, "ItemMenu.Cut", "剪切文档", false, false},
    {New, kItem, "ItemMenu.New", "新建", false, false},
    {NewWord, kItem, "ItemMenu.NewWord", "Word文档", true, false},
    {NewExcel, kItem, "ItemMenu.NewExcel", "Excel文档", true, false},
    {NewPowerPoint, kItem, "ItemMenu.NewPowerPoint", "PowerPoint演示文稿", true, false},
    {NewText, kItem, "ItemMenu.NewText", "Txt文本文档", true, false},
    {AddTool, kItem, "ItemMenu.AddTool", "添加工具(&X)", false, true},
    {AddFolder, kItem, "ItemMenu.AddFolder", "添加目录(&L)", false, false},
    {Paste, kItem, "ItemMenu.Paste", "粘贴", false, true},
    {Rename, kItem, "ItemMenu.Rename", "改名", false, false},
    {Delete, kItem, "ItemMenu.Delete", "删除", false, false},
    {DeleteAll, kItem, "ItemMenu.DeleteAll", "全部删除(&D)", false, false},
    {IconView, kItem, "ItemMenu.IconView", "图标显示方式", false, true},
    {DetailView, kItem, "ItemMenu.DetailView", "详细信息显示方式", false, false},
    {OpenFolder, kItem, "ItemMenu.OpenFolder", "打开项目所在目录(&A)", false, true},
    {TrayMinimise, kTray, "TrayMenu.Minimise", "最小化", false, false},
    {TrayShow, kTray, "TrayMenu.Show", "弹出窗口", false, false},
    {TrayQuit, kTray, "TrayMenu.Quit", "退出程序", false, true},
    {SearchRun, kResult, "SearchResultMenu.Run", "运行该文件(&R)", false, false},
    {SearchCopyPath, kResult, "SearchResultMenu.CopyPath", "复制全路径名(&C)", false, false},
    {SearchOpenFolder, kResult, "SearchResultMenu.OpenFolder", "打开文件所在目录(&A)", false, false},
    {MemoAdd, kMemo, "MemoMenu.Add", "添加备忘录(&N)", false, false},
    {MemoOpen, kMemo, "MemoMenu.Open", "打开该备忘录(&O)", false, false},
    {MemoPassword, kMemo, "MemoMenu.Password", "备忘录密码设置(&S)", false, true},
    {MemoDelete, kMemo, "MemoMenu.Delete", "删除该备忘录(&D)", false, false},
    {MemoDeleteAll, kMemo, "MemoMenu.DeleteAll", "删除全部记录", false, false},
    {FolderTabRemove, kFolderTab, "FolderTabMenu.Remove", "删除文档夹(原文件夹保持不变)", false, false},
    {FolderTabRename, kFolderTab, "FolderTabMenu.Rename", "更改文档夹名称", false, false},
};

// The table is indexed by id: each row must sit at its id's position.
constexpr bool rowsInIdOrder() {
  // Runs at compile time: a row whose id differs from its index, such as an enum member inserted
  // without a row at the same place, makes this false and fails the assert below.
  for (std::size_t i = 0; i < std::size(kItems); ++i)
    if (static_cast<std::size_t>(kItems[i].id) != i) return false;
  return true;
}
static_assert(rowsInIdOrder());
// Ties the table's length to the last id, so the table can neither stop short of FolderTabRename
// nor run past it.
static_assert(std::size(kItems) == static_cast<std::size_t>(FolderTabRename) + 1);

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const MenuItemSpec> menuItems() {
  return kItems;
}

const MenuItemSpec& menuItem(MenuItemId id) {
  // Indexes without a range check; the asserts above tie every id up to FolderTabRename to its own
  // row.
  return kItems[static_cast<std::size_t>(id)];
}

const char* menuName(MenuId menu) {
  switch (menu) {
    case MenuId::ItemMenu:
      return "ItemMenu";
    case MenuId::TrayMenu:
      return "TrayMenu";
    case MenuId::SearchResultMenu:
      return "SearchResultMenu";
    case MenuId::MemoMenu:
      return "MemoMenu";
    case MenuId::FolderTabMenu:
      return "FolderTabMenu";
  }
  // Reached only for a value outside the five enumerators, since each named one returns above.
  return "";
}

}  // namespace lz
