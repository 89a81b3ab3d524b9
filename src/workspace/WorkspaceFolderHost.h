#pragma once

#include <functional>

#include "workspace/DocumentOperations.h"
#include "workspace/FolderTabs.h"

namespace lz {

class Workspace;

// The workspace's tabs and item list behind the folder-tab rules and the document
// operations. The workspace keeps the FolderTabList; its view follows onTabsChanged.
class WorkspaceFolderHost final : public FolderTabHost, public DocumentHost {
 public:
  // `refreshTabPictures` sets the style pictures of all tabs; may be empty.
  WorkspaceFolderHost(Workspace& workspace, std::function<void()> refreshTabPictures);

  // FolderTabHost
  const std::vector<FolderTab>& folderTabs() const override;
  int tabCount() const override;
  std::string tabCaption(int index) const override;
  int currentTab() const override;
  void setCurrentTab(int index) override;
  void insertFolderTab(int index, const FolderTab& tab) override;
  void removeFolderTab(int index) override;
  void renameFolderTab(int index, const std::string& name) override;
  void refreshTabPictures() override;

  // DocumentHost
  const FolderTab* currentFolderTab() const override;
  std::string selectedName() const override;
  void fillItemList() override;
  void addDocumentRow(const std::string& name) override;
  void addDroppedPath(const std::string& path) override;

 private:
  void tabsChanged();

  Workspace& m_workspace;
  std::function<void()> m_refreshTabPictures;
};

}  // namespace lz
