#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/DialogGuard.h"
#include "shell/TabLayout.h"
#include "workspace/DocumentOperations.h"
#include "workspace/FileServices.h"
#include "workspace/FolderTab.h"
#include "workspace/FolderTabs.h"
#include "workspace/ItemListData.h"
#include "workspace/ItemMenuRules.h"

namespace lz {

struct Platform;
class Clipboard;
class RecordTable;
class FilePictures;

inline constexpr const char* kExecutableFilter = "可执行文件 (*.exe *.desktop *.AppImage)";

// What the workspace needs from the panel and from modules written elsewhere. Every hook may
// be left empty: the workspace then does without it.
struct WorkspaceHooks {
  std::function<void()> hideMainWindow;   // hides at the docking edge; does nothing while pinned
  std::function<void()> fillSearchScope;  // the search tab's scope list
  // A tools row whose path ends in ".dll" is a sibling tool: returns the path to open, or
  // nullopt when the launch ends there (the window then stays).
  std::function<std::optional<std::string>(const std::string&)> launchSiblingTool;
};

enum class DragCursor { Default, Move };

struct DragState {
  int dropRow = 0;   // 0 idle, -1 after a left press, k >= 1 while over row k - 1
  int dragRow = -1;  // the dragged row, -1 none
};

// The tabs, the shared item list, the tools list, the folder tabs and the document
// operations: every handler of the workspace's controls and menu items. Views call a handler,
// then re-render from list() and the tab state; onListChanged/onTabsChanged tell them when a
// handler (or another module calling fillItemList) changed something. `configFile` keeps the
// folder tabs; `clipboard` carries copied and cut documents.
class Workspace {
 public:
  Workspace(Platform& platform, AutoHide& autoHide, RecordTable& tools, FilePictures& pictures, Clipboard& clipboard,
            std::filesystem::path configFile, WorkspaceHooks hooks = {});
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace();

  // Runs a task on the event loop's next turn, from any thread. With it, a large folder
  // shows its first screen at once and the rest arrives in batches from a worker thread;
  // without it (no event loop) a folder is read whole.
  void setEventLoopPoster(std::function<void(std::function<void()>)> post) { m_post = std::move(post); }

  std::function<void()> onListChanged;
  // A few rows changed (see ListEdit); without it the view is told the whole list changed.
  std::function<void(const ListEdit&)> onListEdited;
  std::function<void()> onTabsChanged;
  // The folder tabs were loaded, added, renamed or removed: the style pictures of every tab
  // are due again.
  std::function<void()> onTabPicturesChanged;

  FolderTabs& folders() { return m_folders; }
  DocumentOperations& documents() { return m_documents; }

  // Tabs.
  std::vector<FolderTab>& folderTabs() { return m_folderTabs; }
  const std::vector<FolderTab>& folderTabs() const { return m_folderTabs; }
  int currentTab() const { return m_currentTab; }
  int tabCount() const { return kFirstFolderTab + static_cast<int>(m_folderTabs.size()) + 1; }
  bool isFolderTabCurrent() const;
  const FolderTab* currentFolderTab() const;
  std::string tabCaption(int index) const;
  std::string tabTooltip(int index) const;
  // The current tab changed (user or program): refills the list.
  void setCurrentTab(int index);
  // The current tab is a folder tab whose folder is not there; the list then shows only
  // `ItemListData::notice`.
  bool isFolderMissing() const;
  // Makes the tab current and tells the view: the program's own tab switch.
  void switchToTab(int index);
  // Makes the tab current; true when it is a folder tab, whose menu is then to pop up.
  bool tabRightClicked(int index);
  // Folder tab changes at tab indexes; each keeps the list element and the tab together.
  void insertFolderTab(int index, const FolderTab& tab);
  // When the removed tab was current, the tools tab becomes current and is filled.
  void removeFolderTab(int index);
  // New caption, tooltip and list element name.
  void renameFolderTab(int index, const std::string& name);
  void tabPicturesChanged();

  // The item list.
  const ItemListData& list() const { return m_list; }
  void fillItemList();
  void selectRow(int row);
  void showIconView();
  void showDetailView();
  ItemMenuState itemMenuState() const;
  // Column 0 of the selected row (a file name on a folder tab); empty when none is selected.
  std::string selectedName() const;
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
  // Document operations on the current folder tab change just their rows: a file that
  // arrived (appended), went, was renamed (in place) or was rewritten (in place). A name that
  // is no row of a folder tab (a folder, a hidden name) changes no row.
  void folderFileAdded(const std::string& name);
  void folderFileRemoved(const std::string& name);
  void folderFileRenamed(const std::string& oldName, const std::string& newName);
  void folderFileChanged(const std::string& name);
  // Another program created, changed or removed the file `name` of the shown folder: its row
  // comes, goes or is brought up to date, and the selection stays on the row it was on.
  void folderNameChanged(const std::string& name);
  // Nothing in the folder changed, but the operation ends like a refill: no row selected.
  void dropSelection();
  // Removes, on a worker, what copies killed in an earlier run left in the folders of the tabs.
  void removeCopyLeftoversLater();
  // Stops a worker still reading a folder; its batches already posted are dropped.
  void stopFolderFill();
  // True while a folder's rows are still arriving from the worker, or their details.
  bool isFilling() const { return m_fillWorker.joinable(); }
  // True while a folder's rows are still arriving (their details may come later).
  bool isListing() const { return isFilling() && m_listing; }
  // A row of the detail view listed without its details gets them now (one look-up), so a
  // row the view shows never waits for the worker. Does nothing for a complete row.
  void completeRowDetails(int row);

 private:
  void fillTools();
  void fillFolder(const FolderTab& tab);
  void fillMissingFolder(const FolderTab& tab);
  ItemRow folderRow(const FolderEntry& entry, bool detailsPending = false);
  void setRowDetails(ItemRow& row, const FileDetails& details) const;
  void completeAllRowDetails();
  void appendFolderBatch(std::uint64_t generation, std::vector<FolderEntry> batch, bool listed, bool last);
  void applyFolderDetails(std::uint64_t generation, std::size_t first, std::vector<FolderEntry> batch, bool last);
  int rowNamed(const std::string& name) const;
  std::optional<FolderEntry> currentFolderEntry(const std::string& name) const;
  void listEdited(const ListEdit& edit);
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
  FolderTabs m_folders;
  DocumentOperations m_documents;
  std::function<void(std::function<void()>)> m_post;
  std::uint64_t m_fillGeneration = 0;
  std::thread m_fillWorker;
  std::thread m_leftoverCleaner;
  std::shared_ptr<std::atomic<bool>> m_fillCancel;
  bool m_listing = false;
  // Rows of the current fill still waiting for their details, and the row where the
  // worker's names began (its detail batches count from there).
  std::size_t m_pendingRows = 0;
  std::size_t m_workerFirstRow = 0;
  // Tasks posted by the worker hold a weak pointer to this, so one that runs after the
  // workspace is gone does nothing.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace lz
