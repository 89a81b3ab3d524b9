#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <string>

#include "workspace/FilePictures.h"
#include "workspace/Workspace.h"

class QAction;
class QMenu;
class QTabWidget;

namespace lz {

class ItemListView;

// Wires the main window's `WorkspaceTabs` (a QTabWidget whose pages are, in order, the tools,
// memo, search and add-folder pages), `ItemList` (an ItemListView) and `ItemMenu` (a QMenu
// with the items of populateItemMenu) to the workspace logic, and keeps them showing it.
// Folder tabs get pages of their own, inserted before the add-folder tab; `ItemList` moves
// to the page of the current tab when that is the tools tab or a folder tab.
class WorkspaceController final : public QObject {
  Q_OBJECT
 public:
  WorkspaceController(QWidget& mainWindow, Platform& platform, AppState& app, RecordTable& tools,
                      WorkspaceHooks hooks, QObject* parent = nullptr);
  ~WorkspaceController() override;

  Workspace& workspace() { return m_workspace; }
  FilePictures& pictures() { return m_pictures; }

  // Adds the items of `ItemMenu`, top to bottom, exactly as the menu shows them.
  static void populateItemMenu(QMenu& menu);

  // Shows the folder tabs and the current tab of the workspace (after loading folder tabs).
  void syncTabs();

 private:
  QAction* findAction(const char* text) const;
  QAction* action(const char* text) const;
  void connectTabs();
  void connectList();
  void connectMenu();
  void renderList();
  void placeItemList();
  void showItemMenu(const QPoint& globalPos);
  void showTabMenu(const QPoint& tabBarPos);

  FilePictures m_pictures;
  Workspace m_workspace;
  QTabWidget* m_tabs = nullptr;
  QPointer<ItemListView> m_list;
  QMenu* m_itemMenu = nullptr;
  QMenu* m_folderTabMenu = nullptr;
  std::map<std::string, QPointer<QAction>> m_actions;  // by the item's original text
  std::unique_ptr<DialogGuard> m_menuGuard;
  bool m_syncingTabs = false;
};

}  // namespace lz
