#include "workspace/FolderTabsController.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/Platform.h"
#include "platform/linux/QtClipboard.h"
#include "shell/MainWindow.h"
#include "workspace/ItemMenuRules.h"
#include "workspace/WorkspaceController.h"

namespace lz {
namespace {

Clipboard& clipboardOf(Platform& platform, std::unique_ptr<Clipboard>& own) {
  if (platform.clipboard) return *platform.clipboard;
  own = std::make_unique<QtClipboard>();
  return *own;
}

}  // namespace

FolderTabsController::FolderTabsController(MainWindow& window, WorkspaceController& workspace, Platform& platform,
                                           AutoHide& autoHide, std::filesystem::path configFile, QObject* parent)
    : QObject(parent),
      m_window(window),
      m_host(workspace.workspace(), [&window] { window.refreshTabPictures(); }),
      m_folderTabs(m_host, *platform.ui, autoHide, std::move(configFile)),
      m_documents(m_host, *platform.ui, clipboardOf(platform, m_ownClipboard), autoHide) {
  connectAddFolderPage();
  connectMenus();
}

FolderTabsController::~FolderTabsController() = default;

void FolderTabsController::routeWorkspaceHooks(WorkspaceHooks& hooks,
                                               std::function<FolderTabsController*()> controller) {
  hooks.forgetFolderTab = [controller](const FolderTab& tab) {
    if (FolderTabsController* c = controller()) c->m_folderTabs.forgetFolderTab(tab);
  };
  hooks.addDroppedPathOnFolderTab = [controller](const std::string& path) {
    if (FolderTabsController* c = controller()) c->m_documents.addDroppedPathOnFolderTab(path);
  };
  hooks.renameDocument = [controller] {
    if (FolderTabsController* c = controller()) c->m_documents.renameDocument();
  };
  hooks.deleteDocument = [controller] {
    if (FolderTabsController* c = controller()) c->m_documents.deleteDocument();
  };
}

void FolderTabsController::connectAddFolderPage() {
  m_pathEdit = m_window.control<QLineEdit>("FolderPathEdit");
  m_nameEdit = m_window.control<QLineEdit>("FolderNameEdit");
  if (m_pathEdit) m_pathEdit->installEventFilter(this);
  if (auto* add = m_window.control<QPushButton>("AddFolderButton"))
    connect(add, &QPushButton::clicked, this, [this] {
      m_folderTabs.addFolderTab(m_pathEdit ? m_pathEdit->text().toStdString() : std::string{},
                                m_nameEdit ? m_nameEdit->text().toStdString() : std::string{});
    });
}

bool FolderTabsController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pathEdit && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    m_pathEdit->setText(QString::fromStdString(m_folderTabs.pickFolderPath()));
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void FolderTabsController::connectMenus() {
  using enum MenuItemId;
  auto bind = [this](MenuItemId id, auto handler) {
    if (QAction* item = m_window.menuItem(id)) connect(item, &QAction::triggered, this, handler);
  };
  bind(FolderTabRemove, [this] { m_folderTabs.removeFolderTab(); });
  bind(FolderTabRename, [this] { m_folderTabs.renameFolderTab(); });
  bind(Copy, [this] { m_documents.copyDocument(); });
  bind(Cut, [this] { m_documents.cutDocument(); });
  bind(Paste, [this] { m_documents.paste(); });
  bind(NewWord, [this] { m_documents.newDocument(NewDocumentKind::Word); });
  bind(NewExcel, [this] { m_documents.newDocument(NewDocumentKind::Excel); });
  bind(NewPowerPoint, [this] { m_documents.newDocument(NewDocumentKind::PowerPoint); });
  bind(NewText, [this] { m_documents.newDocument(NewDocumentKind::Text); });
}

}  // namespace lz
