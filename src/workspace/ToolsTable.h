#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lz {

class RecordTable;
class FilePictures;

// Fields of the tools table `cx`.
inline constexpr const char* kToolNameField = "程序名称";
inline constexpr const char* kToolPathField = "程序路径";
inline constexpr const char* kToolIconField = "程序图标";

// The row name derived from a path: the last component without its last extension, the
// whole component when it has no "." or names a directory, and the path's first character
// when the path ends with "/" (the root). A Windows path (a shell link's target, "D:\Apps\edit")
// is cut at its last "\".
std::string toolRowName(const std::string& path, bool directory = false);

// Appends one tools record. An empty `icon` takes the icon of the file at `path` (none for a
// directory, a missing file or a document); an empty `name` is the desktop entry's Name for a
// ".desktop" file, otherwise derived from the path by toolRowName. The record is written in one
// transaction: false, and no record at all, when any part of it could not be written.
[[nodiscard]] bool addToolRecord(RecordTable& tools, FilePictures& pictures, const std::string& path,
                                 const std::string& name, const std::vector<std::uint8_t>& icon);

enum class FileKind;

// How the tools tab treats a dropped or pasted path.
enum class DroppedToolKind {
  Ignored,
  ShellLink,     // ends in "lnk": its target becomes the tool
  Program,       // ends in "exe", or a file whose content is a program and that may run
  DesktopEntry,  // a ".desktop" file: the entry itself is the tool, named and drawn as it says
  Folder,        // a directory, whatever dots its path holds
  NoExtension,   // a file without "." in its name
};
// `kind`: what the file system and the MIME database say the path is.
DroppedToolKind classifyDroppedTool(const std::string& path, FileKind kind);

}  // namespace lz
