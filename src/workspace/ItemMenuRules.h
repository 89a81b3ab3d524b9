#pragma once

#include <map>
#include <optional>
#include <string>

namespace lz {

// Item texts of `ItemMenu`, exactly as shown.
namespace item_menu {
inline constexpr const char* kHide = "关闭界面（鼠标中键或F1键快捷显示）";
inline constexpr const char* kPin = "固定界面到桌面";
inline constexpr const char* kQuit = "退出软件";
inline constexpr const char* kOpen = "打开";
inline constexpr const char* kCopy = "复制文档";
inline constexpr const char* kCut = "剪切文档";
inline constexpr const char* kNew = "新建";
inline constexpr const char* kNewWord = "Word文档";
inline constexpr const char* kNewExcel = "Excel文档";
inline constexpr const char* kNewPowerPoint = "PowerPoint演示文稿";
inline constexpr const char* kNewText = "Txt文本文档";
inline constexpr const char* kAddTool = "添加工具(&X)";
inline constexpr const char* kAddFolder = "添加目录(&L)";
inline constexpr const char* kPaste = "粘贴";
inline constexpr const char* kRename = "改名";
inline constexpr const char* kDelete = "删除";
inline constexpr const char* kDeleteAll = "全部删除(&D)";
inline constexpr const char* kIconView = "图标显示方式";
inline constexpr const char* kDetailView = "详细信息显示方式";
inline constexpr const char* kOpenFolder = "打开项目所在目录(&A)";
}  // namespace item_menu

// What a right click on the list sets before the menu pops up: the enabled state of the
// items it decides (keyed by the item's original text) and, when it is to change, the new
// caption of "打开项目所在目录(&A)". Items not listed keep their state.
struct ItemMenuState {
  std::map<std::string, bool> enabled;
  std::optional<std::string> openFolderCaption;
};

enum class ItemTabKind { Tools, Folder, Other };

// `toolPath` is the selected tools row's 程序路径; `folderDirectory` the current folder tab's.
ItemMenuState composeItemMenu(ItemTabKind tab, bool rowSelected, const std::string& toolPath,
                              const std::string& folderDirectory);

}  // namespace lz
