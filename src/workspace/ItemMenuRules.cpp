#include "workspace/ItemMenuRules.h"

#include "platform/TextCodec.h"

namespace lz {

ItemMenuState composeItemMenu(ItemTabKind tab, bool rowSelected, const std::string& toolPath,
                              const std::string& folderDirectory) {
  using enum MenuItemId;
  const bool tools = tab != ItemTabKind::Folder;  // any tab that is not a folder tab acts as the tools tab
  const bool folder = !tools;
  ItemMenuState state;
  auto& on = state.enabled;
  on[Copy] = folder && rowSelected;
  on[Cut] = folder && rowSelected;
  on[New] = folder;
  on[AddTool] = tools;
  on[AddFolder] = tools;
  on[Rename] = rowSelected;
  on[Delete] = rowSelected;
  on[DeleteAll] = tools;
  on[OpenFolder] = folder || rowSelected;
  on[Open] = on[Rename];

  if (folder) {
    state.openFolderCaption = "打开项目所在目录(" + folderDirectory + ")";
  } else if (rowSelected) {
    // A sibling tool's row stores the path of its ".dll" file; its folder is 9 characters shorter.
    // Lengths count code-page bytes, as every text rule of the program does.
    std::string shown = toolPath;
    if (shown.find(".dll") != std::string::npos) {
      const std::size_t length = gb18030Length(shown);
      shown = cutToByteWidth(shown, length >= 9 ? length - 9 : 0);
    }
    state.openFolderCaption = "打开应用所在目录(" + shown + ")";
  }
  return state;
}

}  // namespace lz
