#pragma once

#include <string>

namespace lz {

class Processes;

// Ends every running process whose executable name is `name` (a name "X.exe" also matches a
// process "X"). False only when the process list cannot be read.
bool endProcessesByName(Processes& processes, const std::string& name);

// The folder name after the first "file/" of the path, up to the next "/"; empty when there
// is no such folder.
std::string toolFolderName(const std::string& path);

// The path names an existing entry that is not a directory.
bool isExistingFile(const std::string& path);

// A path a file may be renamed to: absolute, with a file name free of the characters
// ? / \ < > * | : and the double quote.
bool isValidWindowsPath(const std::string& path);
// Renames only when `isValidWindowsPath(newPath)`; true when the rename worked.
bool renameIfValidPath(const std::string& oldPath, const std::string& newPath);

// The path with its extension replaced by `extension` (".exe"), or appended when it has none.
std::string pathWithExtension(const std::string& path, const std::string& extension);
// Moves the file to `pathWithExtension`; nothing happens (false) when `extension` is shorter
// than 2 characters or the new path is not valid.
bool changeExtensionAndRename(const std::string& path, const std::string& extension);

}  // namespace lz
