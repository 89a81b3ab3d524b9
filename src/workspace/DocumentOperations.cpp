#include "workspace/DocumentOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/Clipboard.h"
#include "platform/FileUri.h"
#include "platform/TextTools.h"
#include "platform/Ui.h"
#include "shell/DialogGuard.h"
#include "workspace/ClipboardFiles.h"
#include "workspace/FileCopy.h"
#include "workspace/FileServices.h"
#include "workspace/Launching.h"
#include "workspace/OfficeDocuments.h"
#include "workspace/Workspace.h"

namespace lz {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFolderCannotBeCut = "文件夹不能剪切！";
constexpr const char* kFolderExists = "粘贴失败！此目录有同名文件夹";
constexpr const char* kFileExists = "粘贴失败！此目录中有同名文件";
constexpr const char* kSourceMissing = "粘贴失败！源文件不存在";
constexpr const char* kCopyFailed = "粘贴失败！无法复制此文件";
constexpr const char* kFolderCopyFailed = "粘贴失败！无法复制此文件夹";
constexpr const char* kCopyTitle = "正在复制";
constexpr const char* kFolderCannotBeDeleted = "不能删除文件夹！";
constexpr const char* kDeleteQuestion = "这是文档的删除，原文档也同时删除！，确定要删除？";
constexpr const char* kRenamePrompt = "请输入新文档名：";
constexpr const char* kEmptyName = "项目名不能为空！";
constexpr const char* kNewInitialText = "输入新建文档名称";
constexpr const char* kReplaceQuestion = "文件已存在，是否替换？";
constexpr const char* kInvalidNewName = "文档名不能为空，也不能含有 ? / \\ < > * | : \" 这些字符！";
constexpr const char* kNewFailed = "新建文档失败！";
constexpr const char* kDeleteFailed = "删除失败：";

// A question that changes a file names it, so the user knows which one is meant.
std::string namingFile(const char* question, const std::string& path) {
  return std::string(question) + "\n" + readableFileName(fs::path(path).filename().string());
}

struct NewDocumentTexts {
  const char* prompt;
  const char* title;
  const char* extension;
};

NewDocumentTexts newDocumentTexts(NewDocumentKind kind) {
  switch (kind) {
    case NewDocumentKind::Word:
      return {"新建Word文档", "新建Word文档", ".docx"};
    case NewDocumentKind::Excel:
      return {"新建Excel文档", "新建Excel文档", ".xlsx"};
    case NewDocumentKind::PowerPoint:
      return {"新建PowerPoint演示文稿", "新建PPT文档", ".pptx"};
    case NewDocumentKind::Text:
      break;
  }
  return {"新建Txt文本文档", "新建txt文本文档", ".txt"};
}

bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool pathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool hasForbiddenChar(const std::string& name) {
  return name.find_first_of(kForbiddenNameChars) != std::string::npos;
}

// True when `inner` is `outer` or lies below it, after resolving links and "..".
bool liesWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path resolvedInner = fs::weakly_canonical(inner, ec);
  if (ec) return false;
  const fs::path resolvedOuter = fs::canonical(outer, ec);
  if (ec) return false;
  auto in = resolvedInner.begin();
  for (auto out = resolvedOuter.begin(); out != resolvedOuter.end(); ++out, ++in)
    if (in == resolvedInner.end() || *in != *out) return false;
  return true;
}

// A fresh empty file beside `target` (so the final rename stays on one file system), created
// with the usual permissions; empty when none could be made.
std::string createSiblingTempFile(const fs::path& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        target.parent_path() / (".lz-new-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp");
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return candidate.string();
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// Writes the new document beside its place, then moves it there in one step, so an existing
// file is either kept or wholly replaced.
bool createDocument(const std::string& path, NewDocumentKind kind, bool replace) {
  const std::string temp = createSiblingTempFile(path);
  if (temp.empty()) return false;
  bool written = true;
  switch (kind) {
    case NewDocumentKind::Word:
      written = writeEmptyOfficeDocument(temp, OfficeDocumentKind::Word);
      break;
    case NewDocumentKind::Excel:
      written = writeEmptyOfficeDocument(temp, OfficeDocumentKind::Excel);
      break;
    case NewDocumentKind::PowerPoint:
      written = writeEmptyOfficeDocument(temp, OfficeDocumentKind::PowerPoint);
      break;
    case NewDocumentKind::Text:
      break;  // the empty file is the document
  }
  const bool placed = written && (replace ? std::rename(temp.c_str(), path.c_str()) == 0 : renameNoReplace(temp, path));
  if (!placed) std::remove(temp.c_str());
  return placed;
}

}  // namespace

DocumentOperations::DocumentOperations(Workspace& workspace, Ui& ui, Clipboard& clipboard, AutoHide& autoHide)
    : m_workspace(workspace), m_ui(ui), m_clipboard(clipboard), m_autoHide(autoHide) {}

std::string DocumentOperations::selectedPath() const {
  const FolderTab* tab = m_workspace.currentFolderTab();
  const std::string name = m_workspace.selectedName();
  return tab && !name.empty() ? joinPath(tab->path, name) : std::string{};
}

// ---- clipboard ----

void DocumentOperations::copyDocument() {
  DialogGuard guard(m_autoHide);
  const std::string path = selectedPath();
  // A clipboard that refuses the list keeps what it held; there is nothing to undo or say.
  if (!path.empty()) static_cast<void>(putFilesOnClipboard(m_clipboard, {path}, false));
}

void DocumentOperations::cutDocument() {
  DialogGuard guard(m_autoHide);
  const std::string path = selectedPath();
  if (path.empty()) return;
  if (isDirectory(path)) {
    m_ui.messageBox(kFolderCannotBeCut);
    return;
  }
  // The file stays: a file manager that pastes the list moves it.
  if (putFilesOnClipboard(m_clipboard, {path}, true)) m_workspace.dropSelection();
}

void DocumentOperations::paste() {
  // A second paste while a copy runs would interleave its questions with the first one's.
  if (m_copying) return;
  const ClipboardFileList files = getFilesFromClipboard(m_clipboard);
  // A cut list moves its files into a folder tab; the tools tab only takes paths.
  m_pasteMoves = files.cut;
  m_moved = 0;
  // Each path takes the guard of its own branch: the tools tab's adds open no message here.
  for (const std::string& path : files.paths) m_workspace.addDroppedPath(path);
  m_pasteMoves = false;
  // As in file managers, a cut list is used up once its files have moved.
  if (m_moved > 0 && m_moved == static_cast<int>(files.paths.size())) m_clipboard.setFormats({});
}

bool DocumentOperations::moveInstead(const std::string& source, const fs::path& target) {
  // On one file system a move is a rename, which keeps everything about the file. Anything
  // else (another file system, a source folder we may not change) falls back to a copy.
  if (!m_pasteMoves || !renameNoReplace(source, target.string())) return false;
  ++m_moved;
  m_workspace.folderFileAdded(target.filename().string());
  return true;
}

// ---- paste and drop on a folder tab ----

void DocumentOperations::addDroppedPathOnFolderTab(const std::string& path) {
  const FolderTab* tab = m_workspace.currentFolderTab();
  if (!tab || m_copying) return;
  const std::string directory = tab->path;
  DialogGuard guard(m_autoHide);
  fs::path source = fs::path(path).lexically_normal();
  if (!source.has_filename()) source = source.parent_path();  // "/a/b/" names the folder b
  std::error_code ec;
  const fs::file_status status = fs::status(source, ec);
  if (!fs::exists(status)) {
    m_ui.messageBox(kSourceMissing);
    return;
  }
  if (fs::is_directory(status))
    pasteFolder(source.string(), directory);
  else
    pasteFile(source.string(), directory);
}

void DocumentOperations::pasteFolder(const std::string& source, const std::string& directory) {
  const fs::path target = fs::path(directory) / fs::path(source).filename();
  // Copying a folder into itself would never end.
  if (liesWithin(target, source) || isDirectory(target.string())) {
    m_ui.messageBox(kFolderExists);
    return;
  }
  if (pathExists(target)) {
    m_ui.messageBox(kFileExists);
    return;
  }
  if (moveInstead(source, target)) return;
  std::error_code ec;
  const fs::path resolved = fs::canonical(source, ec);
  // Links inside stay links: they may point back up the tree.
  if (ec) {
    m_ui.messageBox(kSourceMissing);
    return;
  }
  copyWithProgress(resolved, target, kFolderCopyFailed, kFolderExists);
}

void DocumentOperations::pasteFile(const std::string& source, const std::string& directory) {
  const fs::path target = fs::path(directory) / fs::path(source).filename();
  if (pathExists(target)) {
    m_ui.messageBox(kFileExists);
    return;
  }
  if (moveInstead(source, target)) return;
  copyWithProgress(source, target, kCopyFailed, kFileExists);
}

void DocumentOperations::copyWithProgress(const fs::path& source, const fs::path& target, const char* failed,
                                          const char* taken) {
  TaskProgress progress;
  progress.bytesTotal = bytesToCopy(source);
  progress.setName(source.filename().string());
  CopyOutcome outcome = CopyOutcome::Failed;
  m_copying = true;
  // End-to-end tests slow copies down to watch one that is running.
  const char* pace = std::getenv("LZ_TEST_COPY_BYTES_PER_SECOND");
  const std::uint64_t bytesPerSecond = pace ? std::strtoull(pace, nullptr, 10) : 0;
  m_ui.runWithProgress(kCopyTitle, progress,
                       [&] { outcome = copyIntoPlace(source, target, progress, bytesPerSecond); });
  m_copying = false;
  switch (outcome) {
    case CopyOutcome::Copied: {
      // The user may have gone to another tab meanwhile: only the folder shown gets the row.
      const FolderTab* tab = m_workspace.currentFolderTab();
      if (tab && fs::path(tab->path).lexically_normal() == target.parent_path().lexically_normal())
        m_workspace.folderFileAdded(target.filename().string());
      return;
    }
    case CopyOutcome::Cancelled:
      return;  // the user knows, and nothing arrived
    case CopyOutcome::TargetExists:
      m_ui.messageBox(taken);
      return;
    case CopyOutcome::Failed:
      m_ui.messageBox(failed);
      return;
  }
}

// ---- delete and rename ----

void DocumentOperations::deleteDocument() {
  const std::string path = selectedPath();
  if (path.empty()) return;
  DialogGuard guard(m_autoHide, AutoHide::OnTop::Drop);
  if (isDirectory(path)) {
    m_ui.messageBox(kFolderCannotBeDeleted);
  } else if (m_ui.messageBox(namingFile(kDeleteQuestion, path), kDefaultMessageTitle,
                             MessageButtons::OkCancelDefaultCancel, MessageIcon::Question) == kAnswerOk) {
    std::error_code ec;
    if (fs::remove(path, ec) || !pathExists(path)) {
      m_workspace.folderFileRemoved(fs::path(path).filename().string());
      return;
    }
    // A file that cannot be deleted (a folder it is in refuses) keeps its row, and the user
    // learns why.
    m_ui.messageBox(std::string(kDeleteFailed) + ec.message(), kDefaultMessageTitle, MessageButtons::Ok,
                    MessageIcon::Exclamation);
  }
  m_workspace.dropSelection();
}

void DocumentOperations::renameDocument() {
  while (true) {
    const std::string full = selectedPath();
    if (full.empty()) return;
    DialogGuard guard(m_autoHide);
    const std::string name = m_workspace.selectedName();
    // The box holds the name without its last extension, which the file keeps: report.v2.docx
    // offers report.v2, backup.tar.gz offers backup.tar.
    const std::string base = isDirectory(full) ? name : name.substr(0, name.size() - extensionOf(name).size());
    const auto answer = m_ui.inputBox(kRenamePrompt, kRenamePrompt, base);
    if (!answer) return;
    if (*answer == base) {
      m_workspace.dropSelection();  // unchanged: nothing to do
      return;
    }
    if (answer->empty()) {
      int again = kAnswerCancel;
      {
        DialogGuard topmostOff(m_autoHide, AutoHide::OnTop::Drop);
        again = m_ui.messageBox(kEmptyName, kDefaultMessageTitle, MessageButtons::OkCancel);
      }
      if (again == kAnswerOk) continue;
      return;
    }
    // A folder keeps no extension; a file keeps the one after its last ".".
    const std::string newName = isDirectory(full) ? *answer : *answer + extensionOf(full);
    // A "/" in the answer would move the file elsewhere instead of naming it. An invalid or
    // taken name changes nothing and says nothing.
    if (newName.find('/') == std::string::npos &&
        renameIfValidPath(full, fs::path(full).parent_path().string() + "/" + newName))
      m_workspace.folderFileRenamed(name, newName);
    else
      m_workspace.dropSelection();
    return;
  }
}

// ---- new documents ----

void DocumentOperations::newDocument(NewDocumentKind kind) {
  const FolderTab* tab = m_workspace.currentFolderTab();
  if (!tab) return;
  const std::string directory = tab->path;
  DialogGuard guard(m_autoHide);
  const NewDocumentTexts texts = newDocumentTexts(kind);
  const auto answer = m_ui.inputBox(texts.prompt, texts.title, kNewInitialText);
  if (!answer) return;
  const std::string name = *answer + texts.extension;
  if (answer->empty() || hasForbiddenChar(name)) {
    m_ui.messageBox(kInvalidNewName);
    return;
  }
  const std::string path = joinPath(directory, name);
  const bool replace = pathExists(path);
  // Enter keeps the existing file: replacing is never the default.
  if (replace && m_ui.messageBox(namingFile(kReplaceQuestion, path), kDefaultMessageTitle,
                                 MessageButtons::OkCancelDefaultCancel, MessageIcon::Question) != kAnswerOk)
    return;
  if (!createDocument(path, kind, replace)) {
    m_ui.messageBox(kNewFailed);
    return;
  }
  // A replaced file already has its row.
  if (replace)
    m_workspace.folderFileChanged(name);
  else
    m_workspace.addDocumentRow(name);
}

}  // namespace lz
