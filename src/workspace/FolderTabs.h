#pragma once

#include <filesystem>
#include <string>

#include "workspace/FolderTab.h"

namespace lz {

class AutoHide;
class Ui;
class Workspace;

// config.ini section of the folder tabs: one name=path line per tab, in tab order.
inline constexpr const char* kFolderTabSection = "wenjianjia";
// Followed by the folder's path, in the question on the tab and in its empty list.
inline constexpr const char* kFolderMissing = "文件夹不存在：";

// Loading, adding, renaming and removing folder tabs, with their config.ini keys. The
// workspace keeps the tabs; this keeps config.ini in step with them.
class FolderTabs {
 public:
  FolderTabs(Workspace& workspace, Ui& ui, AutoHide& autoHide, std::filesystem::path configFile);

  // Once at start; the tools tab stays current.
  void loadFolderTabs();
  // `AddFolderButton`, with the texts of `FolderPathEdit` and `FolderNameEdit`.
  void addFolderTab(const std::string& pathText, const std::string& nameText);
  // The folder picker of `FolderPathEdit`: the new text of the box, empty when cancelled.
  std::string pickFolderPath();
  // The two items of `FolderTabMenu`, on the current folder tab.
  void renameFolderTab();
  void removeFolderTab();
  // The current folder tab's folder is not there: asks whether the tab goes (as
  // removeFolderTab does) or stays, which is the default; a stick or a share comes back.
  void askAboutMissingFolder();
  // Removes the tab's key; false when config.ini could not be written.
  [[nodiscard]] bool forgetFolderTab(const FolderTab& tab);

 private:
  int currentFolderIndex() const;
  // The reason a name cannot become a tab, or empty when it can.
  std::string refusalFor(const std::string& name) const;

  Workspace& m_workspace;
  Ui& m_ui;
  AutoHide& m_autoHide;
  std::filesystem::path m_configFile;
};

}  // namespace lz
