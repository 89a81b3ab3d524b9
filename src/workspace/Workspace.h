#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/DialogGuard.h"
#include "workspace/FolderTab.h"
#include "workspace/ItemListData.h"
#include "workspace/ItemMenuRules.h"

namespace lz {

struct Platform;
class RecordTable;
class FilePictures;

// Fixed tab indexes of `WorkspaceTabs`; folder tabs follow the search tab, the add-folder tab
// is always last.
inline constexpr int kToolsTab = 0;
inline constexpr int kMemoTab = 1;
inline constexpr int kSearchTab = 2;
inline constexpr int kFirstFolderTab = 3;

inline constexpr const char* kExecutableFilter = "可执行文件 (*.exe *.desktop *.AppImage)";

// What the workspace needs from the panel and from modules written elsewhere. Every hook may
// be left empty: the workspace then does without it.
struct WorkspaceHooks {
  std::function<void()> hideMainWindow;                   // hides at the docking edge; does nothing while pinned
  std::function<void()> fillSearchScope;                  // the search tab's scope list
  std::function<void(const FolderTab&)> forgetFolderTab;  // removes the tab's config.ini key
  std::function<void(const std::string&)> addDroppedPathOnFolderTab;
  std::function<void()> renameDocument;  // "改名" on a folder tab
  std::function<void()> deleteDocument;  // "删除" on a folder tab
  // A tools row whose path ends in ".dll" is a sibling tool: returns the path to open, or
  // nullopt when the launch ends there (the window then stays).
  std::function<std::optional<std::string>(const std::string&)> launchSiblingTool;
};

enum class DragCursor { Default, Move };

struct DragState {
  int dropRow = 0;   // 0 idle, -1 after a left press, k >= 1 while over row k - 1
  int dragRow = -1;  // the dragged row, -1 none
};

// The tabs, the shared item list and the tools list: every handler of the workspace's
// controls and menu items. Views call a handler, then re-render from list() and the tab
// state; onListChanged/onTabsChanged tell them when a handler (or another module calling
// fillItemList) changed something.
class Workspace {
 public:
  Workspace(Platform& platform, AutoHide& autoHide, RecordTable& tools, FilePictures& pictures,
            WorkspaceHooks hooks = {});

  std::function<void()> onListChanged;
  std::function<void()> onTabsChanged;

  // Tabs.
  std::vector<FolderTab>& folderTabs() { return m_folderTabs; }
  int currentTab() const { return m_currentTab; }
  int tabCount() const { return kFirstFolderTab + static_cast<int>(m_folderTabs.size()) + 1; }
  bool isFolderTabCurrent() const;
  const FolderTab* currentFolderTab() const;
  std::string tabCaption(int index) const;
  std::string tabTooltip(int index) const;
  // The current tab changed (user or program): refills the list.
  void setCurrentTab(int index);
  // Makes the tab current; true when it is a folder tab, whose menu is then to pop up.
  bool tabRightClicked(int index);

  // The item list.
  const ItemListData& list() const { return m_list; }
  void fillItemList();
  void selectRow(int row);
  void showIconView();
  void showDetailView();
  ItemMenuState itemMenuState() const;
  // Held while a dialog, message box or menu of the workspace is open; `dropTopmost` also
  // takes the window's always-on-top state away for that time.
  std::unique_ptr<DialogGuard> guardDialog(bool dropTopmost = false);
  void launchSelectedItem();
  void headerClicked(int column);
  void dragPressed();
  DragCursor dragMoved(bool leftButtonDown, int hitRow);
  void dragReleased();
  void addDroppedPath(const std::string& path);

  // Menu items that serve both kinds of tab.
  void renameItem();
  void deleteItem();
  void openContainingFolder();

  // The tools list.
  void addToolFromPath();
  void addFolderTool();
  void renameSelectedTool();
  void deleteSelectedTool();
  void deleteAllTools();
  std::string pendingToolPath;
  bool addFromPendingPath = false;

  // A new document's row at the end of the list, without a refill: only its name and its
  // extension's picture until the next fill.
  void addDocumentRow(const std::string& name);

 private:
  void fillTools();
  void fillFolder(const FolderTab& tab);
  void addFolderRow(const std::string& directory, const std::string& name, bool use24Hours);
  void removeCurrentFolderTab();
  std::string selectedToolPath() const;
  // Opens the path the desktop's way, asking first before an untrusted launcher and, with
  // `askBeforePrograms`, before a program.
  void openPath(const std::string& path, bool askBeforePrograms);
  void addPathAsTool(const std::string& path);
  void listChanged();

  Platform& m_platform;
  AutoHide& m_autoHide;
  RecordTable& m_tools;
  FilePictures& m_pictures;
  WorkspaceHooks m_hooks;
  std::vector<FolderTab> m_folderTabs;
  int m_currentTab = kToolsTab;
  ItemListData m_list;
  DragState m_drag;
  int m_sortToggle = 0;  // shared by every column of every tab
};

}  // namespace lz
