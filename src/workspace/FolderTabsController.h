#pragma once

#include <QObject>

class QLineEdit;

namespace lz {

class MainWindow;
class Workspace;

// Wires the add-folder page and the menu items of the folder tabs and documents to the
// workspace: `AddFolderButton`, `FolderPathEdit` (a left-button release opens the folder
// picker), `FolderNameEdit`, the items of `FolderTabMenu`, and "复制文档", "剪切文档", "粘贴"
// and the "新建" items of `ItemMenu`. "改名", "删除" and drops reach the workspace directly.
class FolderTabsController final : public QObject {
  Q_OBJECT
 public:
  FolderTabsController(MainWindow& window, Workspace& workspace, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectAddFolderPage();
  void connectMenus();

  MainWindow& m_window;
  Workspace& m_workspace;
  QLineEdit* m_pathEdit = nullptr;
  QLineEdit* m_nameEdit = nullptr;
};

}  // namespace lz
