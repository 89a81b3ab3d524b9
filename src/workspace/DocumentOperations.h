#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "workspace/FolderTab.h"

namespace lz {

class AutoHide;
class Clipboard;
class Ui;
class Workspace;

enum class NewDocumentKind { Word, Excel, PowerPoint, Text };

// The document items of `ItemMenu` on a folder tab, paste on every tab, and files dropped on
// a folder tab. Each shows its questions and messages inside the dialog guard.
class DocumentOperations {
 public:
  DocumentOperations(Workspace& workspace, Ui& ui, Clipboard& clipboard, AutoHide& autoHide);

  void copyDocument();
  void cutDocument();
  // Every file of the clipboard through the workspace's addDroppedPath, in clipboard order. A cut
  // file moves into a folder tab where a rename can move it (one file system); elsewhere it
  // is copied and its source stays.
  void paste();
  // The folder-tab branch of AddDroppedPath: copies the file or folder into the tab's
  // directory, keeping permissions and times (moves it during the paste of a cut list).
  void addDroppedPathOnFolderTab(const std::string& path);
  void deleteDocument();
  void renameDocument();
  void newDocument(NewDocumentKind kind);

 private:
  std::string selectedPath() const;
  void pasteFolder(const std::string& source, const std::string& directory);
  void pasteFile(const std::string& source, const std::string& directory);
  // During the paste of a cut list: renames the source to the target; true when it moved.
  bool moveInstead(const std::string& source, const std::filesystem::path& target);
  // Copies on a worker while the panel goes on; `failed` and `taken` are the messages.
  void copyWithProgress(const std::filesystem::path& source, const std::filesystem::path& target, const char* failed,
                        const char* taken);

  Workspace& m_workspace;
  Ui& m_ui;
  Clipboard& m_clipboard;
  AutoHide& m_autoHide;
  bool m_pasteMoves = false;
  int m_moved = 0;
  bool m_copying = false;
};

}  // namespace lz
