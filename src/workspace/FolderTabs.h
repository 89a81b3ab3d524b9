#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "workspace/FolderTab.h"

namespace lz {

class AutoHide;
class Ui;

// config.ini section of the folder tabs: one name=path line per tab, in tab order.
inline constexpr const char* kFolderTabSection = "wenjianjia";

std::string folderTabTooltip(const std::string& name);

// The tab control as the folder-tab rules see it. Folder tab k of `folderTabs()` (the
// FolderTabList) is tab k + 3; the add-folder tab, caption empty, is always the last. The
// host changes a tab and its list element together.
class FolderTabHost {
 public:
  virtual ~FolderTabHost() = default;
  virtual const std::vector<FolderTab>& folderTabs() const = 0;
  virtual int tabCount() const = 0;
  virtual std::string tabCaption(int index) const = 0;
  virtual int currentTab() const = 0;
  // Makes the tab current; its fill runs.
  virtual void setCurrentTab(int index) = 0;
  virtual void insertFolderTab(int index, const FolderTab& tab) = 0;
  // When the removed tab was current, the tools tab becomes current and is filled.
  virtual void removeFolderTab(int index) = 0;
  // New caption, tooltip and list element name.
  virtual void renameFolderTab(int index, const std::string& name) = 0;
  // The style pictures on every tab.
  virtual void refreshTabPictures() = 0;
};

// Loading, adding, renaming and removing folder tabs, with their config.ini keys.
class FolderTabs {
 public:
  FolderTabs(FolderTabHost& host, Ui& ui, AutoHide& autoHide, std::filesystem::path configFile);

  // Once at start; the tools tab stays current.
  void loadFolderTabs();
  // `AddFolderButton`, with the texts of `FolderPathEdit` and `FolderNameEdit`.
  void addFolderTab(const std::string& pathText, const std::string& nameText);
  // The folder picker of `FolderPathEdit`: the new text of the box, empty when cancelled.
  std::string pickFolderPath();
  // The two items of `FolderTabMenu`, on the current folder tab.
  void renameFolderTab();
  void removeFolderTab();
  // The key of a tab that went away without this class (its directory vanished).
  void forgetFolderTab(const FolderTab& tab);

 private:
  int currentFolderIndex() const;
  // The reason a name cannot become a tab, or empty when it can.
  std::string refusalFor(const std::string& name) const;

  FolderTabHost& m_host;
  Ui& m_ui;
  AutoHide& m_autoHide;
  std::filesystem::path m_configFile;
};

}  // namespace lz
