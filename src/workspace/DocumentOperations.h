#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "workspace/FolderTab.h"

namespace lz {

class AutoHide;
class Clipboard;
class Ui;

// The nine characters no file name may contain.
inline constexpr const char* kForbiddenNameChars = "?/\\<>*|:\"";

// An absolute path whose last component is not empty and holds none of kForbiddenNameChars.
bool IsValidWindowsPath(const std::string& path);
// Renames only to a valid path, and never over an existing file; true when it was renamed.
bool RenameIfValidPath(const std::string& oldPath, const std::string& newPath);

// What the document operations need of the workspace.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // nullptr when the current tab is no folder tab.
  virtual const FolderTab* currentFolderTab() const = 0;
  // Column 0 of the selected row (a file name); empty when no row is selected.
  virtual std::string selectedName() const = 0;
  virtual void fillItemList() = 0;
  // A row for a new document at the end of the list, without a refill.
  virtual void addDocumentRow(const std::string& name) = 0;
  // One pasted or dropped path, on whatever tab is current (the tools tab has its own rules).
  virtual void addDroppedPath(const std::string& path) = 0;
};

enum class NewDocumentKind { Word, Excel, PowerPoint, Text };

// The document items of `ItemMenu` on a folder tab, paste on every tab, and files dropped on
// a folder tab. Each shows its questions and messages inside the dialog guard.
class DocumentOperations {
 public:
  DocumentOperations(DocumentHost& host, Ui& ui, Clipboard& clipboard, AutoHide& autoHide);

  void copyDocument();
  void cutDocument();
  // Every file of the clipboard through the host's addDroppedPath, in clipboard order. A cut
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

  DocumentHost& m_host;
  Ui& m_ui;
  Clipboard& m_clipboard;
  AutoHide& m_autoHide;
  bool m_pasteMoves = false;
  int m_moved = 0;
};

}  // namespace lz
