/*
 * Helpers for the tools table: toolRowName derives a display name from a path, addToolRecord
 * writes one complete record inside a transaction, and classifyDroppedTool decides from suffix and
 * file kind how a dropped path is treated.
 */
#include "workspace/ToolsTable.h"

#include <algorithm>
#include <filesystem>

#include "platform/DesktopEntry.h"
#include "platform/RecordTable.h"
#include "platform/TextCodec.h"
#include "workspace/FileKind.h"
#include "workspace/FilePictures.h"

namespace lz {

namespace {

// The first character of a UTF-8 text; a byte that starts no valid character stands alone.
std::string firstCharacter(const std::string& text) {
  if (text.empty()) return {};
  // At least one byte is taken, so text that starts with an invalid byte still gives a non-empty
  // result.
  return text.substr(0, std::max<std::size_t>(utf8CharLength(text, 0), 1));
}

}  // namespace

std::string toolRowName(const std::string& path, bool directory) {
  // Linux names may hold "\"; only a path that is no Linux path is read the Windows way.
  const bool windowsPath = !path.starts_with('/') && path.find('\\') != std::string::npos;
  const auto slash = path.find_last_of(windowsPath ? "/\\" : "/");
  const std::string part = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only a path that ends in a separator leaves the last part empty, and "/" then gives "/".
  if (part.empty()) return firstCharacter(path);
  const auto dot = part.find_last_of('.');
  // Only the last dot is cut, so "notes.tar.gz" gives "notes.tar". A directory keeps every dot.
  return dot == std::string::npos || directory ? part : part.substr(0, dot);
}

bool addToolRecord(RecordTable& tools, FilePictures& pictures, const std::string& path, const std::string& name,
                   const std::vector<std::uint8_t>& icon) {
  // An icon passed in by the caller wins over the one looked up from the path.
  const std::vector<std::uint8_t> picture = icon.empty() ? pictures.toolIconBytes(path) : icon;
  std::string rowName = name;
  if (rowName.empty() && hasDesktopEntryExtension(path))
    if (auto entry = readDesktopEntryFile(path)) rowName = entry->name;  // a Linux shortcut names itself
  if (rowName.empty()) {
    std::error_code ec;
    rowName = toolRowName(path, std::filesystem::is_directory(path, ec));
  }
  if (!tools.beginChanges()) return false;
  // The && chain stops at the first failed step, and every failure ends in rollbackChanges, so a
  // half-written row is never committed. When beginChanges itself fails, nothing is opened and
  // nothing is rolled back.
  const bool written = tools.appendBlank() && tools.writeText(kToolPathField, path) &&
                       tools.writeText(kToolNameField, rowName) && tools.writeBytes(kToolIconField, picture);
  if (written && tools.commitChanges()) return true;
  tools.rollbackChanges();
  return false;
}

DroppedToolKind classifyDroppedTool(const std::string& path, FileKind kind) {
  // Order matters: a directory whose path ends in "lnk" or "exe" is still a Folder, and both
  // suffix checks run before the file kind is consulted.
  if (kind == FileKind::Folder) return DroppedToolKind::Folder;
  if (path.ends_with("lnk")) return DroppedToolKind::ShellLink;
  if (path.ends_with("exe")) return DroppedToolKind::Program;
  if (kind == FileKind::DesktopEntry) return DroppedToolKind::DesktopEntry;
  if (kind == FileKind::Program) return DroppedToolKind::Program;
  // With no "/", find_last_of gives npos and npos + 1 wraps to 0, so the whole path is searched
  // for a dot.
  if (path.substr(path.find_last_of('/') + 1).find('.') == std::string::npos) return DroppedToolKind::NoExtension;
  return DroppedToolKind::Ignored;
}

}  // namespace lz
