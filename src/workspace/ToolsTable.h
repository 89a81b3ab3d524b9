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
// whole component when it has no ".", and the path's first character when the path ends
// with "/" (the root).
std::string toolRowName(const std::string& path);

// Appends one tools record. An empty `icon` takes the icon of the file at `path` (none for a
// directory, a missing file or a document); an empty `name` is the desktop entry's Name for a
// ".desktop" file, otherwise derived from the path by toolRowName.
void addToolRecord(RecordTable& tools, FilePictures& pictures, const std::string& path, const std::string& name,
                   const std::vector<std::uint8_t>& icon);

// How the tools tab treats a dropped or pasted path.
enum class DroppedToolKind {
  Ignored,
  ShellLink,     // ends in "lnk": its target becomes the tool
  Program,       // ends in "exe", or a regular file with an execute bit
  DesktopEntry,  // a ".desktop" file: the entry itself is the tool, named and drawn as it says
  NoExtension,   // no "." anywhere: a directory or a file without extension
};
// `executableFile`: the path is a regular file with an execute bit.
DroppedToolKind classifyDroppedTool(const std::string& path, bool executableFile);

}  // namespace lz
