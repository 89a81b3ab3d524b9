#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>

#include "workspace/DocumentOperations.h"
#include "workspace/FolderTabs.h"
#include "workspace/WorkspaceFolderHost.h"

class QLineEdit;

namespace lz {

class AutoHide;
struct Platform;
struct WorkspaceHooks;
class Clipboard;
class MainWindow;
class WorkspaceController;

// Wires the folder tabs and the document items to the main window: `AddFolderButton`,
// `FolderPathEdit` (a left-button release opens the folder picker), `FolderNameEdit`, the
// items of `FolderTabMenu`, and "复制文档", "剪切文档", "粘贴" and the "新建" items of
// `ItemMenu`. "改名", "删除" and drops on a folder tab arrive through the workspace's hooks.
class FolderTabsController final : public QObject {
  Q_OBJECT
 public:
  FolderTabsController(MainWindow& window, WorkspaceController& workspace, Platform& platform, AutoHide& autoHide,
                       std::filesystem::path configFile, QObject* parent = nullptr);
  ~FolderTabsController() override;

  // The workspace is built before this controller, with hooks that must reach it: these
  // forward to whatever `controller` returns at the time (nothing happens while it is null).
  static void routeWorkspaceHooks(WorkspaceHooks& hooks, std::function<FolderTabsController*()> controller);

  // Once, after the deployment step has filled the tools list.
  void loadFolderTabs() { m_folderTabs.loadFolderTabs(); }

  FolderTabs& folderTabs() { return m_folderTabs; }
  DocumentOperations& documents() { return m_documents; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectAddFolderPage();
  void connectMenus();

  MainWindow& m_window;
  std::unique_ptr<Clipboard> m_ownClipboard;  // when the platform brings none
  WorkspaceFolderHost m_host;
  FolderTabs m_folderTabs;
  DocumentOperations m_documents;
  QLineEdit* m_pathEdit = nullptr;
  QLineEdit* m_nameEdit = nullptr;
};

}  // namespace lz
