#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>

#include "workspace/FilePictures.h"
#include "workspace/FolderWatch.h"
#include "workspace/Workspace.h"

class QAction;
class QMenu;
class QTabWidget;

namespace lz {

class ItemListBinding;
class ItemListView;

// Wires the main window's `WorkspaceTabs` (a QTabWidget with the tools, memo, search and
// add-folder tabs in that order), `ItemList` (an ItemListView), `ItemMenu` (a QMenu filled by
// fillMenu) and, when there is one, `FolderTabMenu` to the workspace logic,
// and keeps them showing it. Folder tabs are inserted before the add-folder tab.
class WorkspaceController final : public QObject {
  Q_OBJECT
 public:
  // `configFile` keeps the folder tabs.
  WorkspaceController(QWidget& mainWindow, Platform& platform, AutoHide& autoHide, RecordTable& tools,
                      std::filesystem::path configFile, WorkspaceHooks hooks, QObject* parent = nullptr);
  ~WorkspaceController() override;

  Workspace& workspace() { return m_workspace; }
  FilePictures& pictures() { return m_pictures; }

  // Shows the folder tabs and the current tab of the workspace (after loading folder tabs).
  void syncTabs();
  ItemListBinding& itemList() { return *m_binding; }
  // Brings the shown folder's rows in step with what other programs changed on disk.
  void applyFolderChanges();
  FolderWatch& folderWatch() { return m_folderWatch; }

 signals:
  // Folder tabs were loaded, inserted, renamed or removed (the window re-applies its tab
  // pictures).
  void folderTabsChanged();

 private:
  QAction* action(MenuItemId id) const;
  void connectTabs();
  void connectList();
  void connectMenu();
  void renderList();
  void showItemMenu(const QPoint& globalPos);
  void showTabMenu(const QPoint& tabBarPos);

  std::unique_ptr<Clipboard> m_ownClipboard;  // when the platform brings none
  FilePictures m_pictures;
  Workspace m_workspace;
  QTabWidget* m_tabs = nullptr;
  ItemListBinding* m_binding = nullptr;
  QMenu* m_itemMenu = nullptr;
  QMenu* m_folderTabMenu = nullptr;
  bool m_syncingTabs = false;
  FolderWatch m_folderWatch;
};

}  // namespace lz
