/*
 * Connects the add-folder page and the folder-tab and document menu items to the workspace at
 * construction, so each user action becomes one call on its folders() or documents() part.
 * Controls and menu items are looked up by name or id, and any the window lacks is skipped. The
 * path box's event filter opens the folder picker, and the add button reads both boxes when
 * clicked.
 */
#include "workspace/FolderTabsController.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "shell/MainWindow.h"
#include "workspace/ItemMenuRules.h"
#include "workspace/Workspace.h"

namespace lz {

FolderTabsController::FolderTabsController(MainWindow& window, Workspace& workspace, QObject* parent)
    : QObject(parent), m_window(window), m_workspace(workspace) {
  connectAddFolderPage();
  connectMenus();
}

void FolderTabsController::connectAddFolderPage() {
  m_pathEdit = m_window.control<QLineEdit>("FolderPathEdit");
  m_nameEdit = m_window.control<QLineEdit>("FolderNameEdit");
  if (m_pathEdit) m_pathEdit->installEventFilter(this);
  if (auto* add = m_window.control<QPushButton>("AddFolderButton"))
    connect(add, &QPushButton::clicked, this, [this] {
      // A missing box gives an empty text, which addFolderTab answers with its prompt instead of
      // adding a tab.
      m_workspace.folders().addFolderTab(m_pathEdit ? m_pathEdit->text().toStdString() : std::string{},
                                         m_nameEdit ? m_nameEdit->text().toStdString() : std::string{});
    });
}

bool FolderTabsController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pathEdit && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    m_pathEdit->setText(QString::fromStdString(m_workspace.folders().pickFolderPath()));
    // The release is consumed so the edit does not also handle it; a cancelled picker leaves the
    // box empty.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void FolderTabsController::connectMenus() {
  using enum MenuItemId;
  // The handlers take no arguments, so the triggered signal's checked flag is ignored.
  auto bind = [this](MenuItemId id, auto handler) {
    if (QAction* item = m_window.menuItem(id)) connect(item, &QAction::triggered, this, handler);
  };
  bind(FolderTabRemove, [this] { m_workspace.folders().removeFolderTab(); });
  bind(FolderTabRename, [this] { m_workspace.folders().renameFolderTab(); });
  bind(Copy, [this] { m_workspace.documents().copyDocument(); });
  bind(Cut, [this] { m_workspace.documents().cutDocument(); });
  bind(Paste, [this] { m_workspace.documents().paste(); });
  bind(NewWord, [this] { m_workspace.documents().newDocument(NewDocumentKind::Word); });
  bind(NewExcel, [this] { m_workspace.documents().newDocument(NewDocumentKind::Excel); });
  bind(NewPowerPoint, [this] { m_workspace.documents().newDocument(NewDocumentKind::PowerPoint); });
  bind(NewText, [this] { m_workspace.documents().newDocument(NewDocumentKind::Text); });
}

}  // namespace lz
