/*
 * Adapts a Workspace to the folder-tab and document host interfaces, passing reads and item-list
 * work straight to it and editing its folder-tab vector in place for insert, remove and rename.
 * Host indices count every tab of the tab widget, and folder tabs begin at kFirstFolderTab, so
 * each edit subtracts it to reach a vector position. Every change to the tabs or to the current
 * tab ends in tabsChanged, which runs the workspace's onTabsChanged callback so its view can
 * redraw. Tab pictures are refreshed only through the optional callback given at construction.
 */
#include "workspace/WorkspaceFolderHost.h"

#include <algorithm>

#include "workspace/Workspace.h"

namespace lz {

WorkspaceFolderHost::WorkspaceFolderHost(Workspace& workspace, std::function<void()> refreshTabPictures)
    : m_workspace(workspace), m_refreshTabPictures(std::move(refreshTabPictures)) {}

void WorkspaceFolderHost::tabsChanged() {
  // The callback may be unset, so it is tested first; with none set, tab edits still happen but
  // nothing is told of them.
  if (m_workspace.onTabsChanged) m_workspace.onTabsChanged();
}

const std::vector<FolderTab>& WorkspaceFolderHost::folderTabs() const {
  return m_workspace.folderTabs();
}

int WorkspaceFolderHost::tabCount() const {
  return m_workspace.tabCount();
}

std::string WorkspaceFolderHost::tabCaption(int index) const {
  return m_workspace.tabCaption(index);
}

int WorkspaceFolderHost::currentTab() const {
  return m_workspace.currentTab();
}

void WorkspaceFolderHost::setCurrentTab(int index) {
  m_workspace.setCurrentTab(index);
  tabsChanged();
}

void WorkspaceFolderHost::insertFolderTab(int index, const FolderTab& tab) {
  auto& tabs = m_workspace.folderTabs();
  // Insertion clamps instead of refusing: an index before the first folder tab inserts at the
  // front, and one past the last appends, so with three folder tabs index kFirstFolderTab + 7
  // becomes position 3.
  const auto at = static_cast<std::size_t>(std::clamp(index - kFirstFolderTab, 0, static_cast<int>(tabs.size())));
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(at), tab);
  tabsChanged();
}

void WorkspaceFolderHost::removeFolderTab(int index) {
  auto& tabs = m_workspace.folderTabs();
  const int at = index - kFirstFolderTab;
  // An index outside the folder tabs is ignored with no notification.
  if (at < 0 || at >= static_cast<int>(tabs.size())) return;
  // Read before the erase, because erasing shifts the later tabs down one place.
  const bool wasCurrent = index == m_workspace.currentTab();
  tabs.erase(tabs.begin() + at);
  // When the removed tab was current, selection moves to the tools tab; setCurrentTab notifies
  // too, so there is exactly one notification on either branch.
  if (wasCurrent)
    setCurrentTab(kToolsTab);
  else
    tabsChanged();
}

void WorkspaceFolderHost::renameFolderTab(int index, const std::string& name) {
  auto& tabs = m_workspace.folderTabs();
  const int at = index - kFirstFolderTab;
  if (at < 0 || at >= static_cast<int>(tabs.size())) return;
  tabs[static_cast<std::size_t>(at)].name = name;  // caption and tooltip follow the name
  tabsChanged();
}

void WorkspaceFolderHost::refreshTabPictures() {
  if (m_refreshTabPictures) m_refreshTabPictures();
}

const FolderTab* WorkspaceFolderHost::currentFolderTab() const {
  return m_workspace.currentFolderTab();
}

std::string WorkspaceFolderHost::selectedName() const {
  // Gives the text of the selected row's first column, or an empty string when no row is selected.
  const ItemRow* row = m_workspace.list().selectedRow();
  return row ? row->text(0) : std::string{};
}

void WorkspaceFolderHost::fillItemList() {
  m_workspace.fillItemList();
}

void WorkspaceFolderHost::addDocumentRow(const std::string& name) {
  m_workspace.addDocumentRow(name);
}

void WorkspaceFolderHost::addDroppedPath(const std::string& path) {
  m_workspace.addDroppedPath(path);
}

}  // namespace lz
