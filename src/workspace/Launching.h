#pragma once

#include <string>

namespace lz {

class Processes;

// Ends every running process whose executable name is `name` (a name "X.exe" also matches a
// process "X"). False only when the process list cannot be read.
[[nodiscard]] bool endProcessesByName(Processes& processes, const std::string& name);

// The folder name after the first "file/" of the path, up to the next "/"; empty when there
// is no such folder.
std::string toolFolderName(const std::string& path);

// The path names an existing entry that is not a directory.
bool isExistingFile(const std::string& path);

// The nine characters no file name may contain.
inline constexpr const char* kForbiddenNameChars = "?/\\<>*|:\"";

// A path a file may be renamed to: absolute, with a last component that is not empty and
// holds none of kForbiddenNameChars.
[[nodiscard]] bool isValidWindowsPath(const std::string& path);
// Renames without ever replacing an existing entry, also on file systems that lack the
// kernel's no-replace flag; true when it was renamed.
[[nodiscard]] bool renameNoReplace(const std::string& from, const std::string& to);
// renameNoReplace, only when `isValidWindowsPath(newPath)`; true when the rename worked.
// Callers that try a rename whose failure is expected (a leftover copy that may not exist)
// may ignore the result, so it carries no [[nodiscard]].
bool renameIfValidPath(const std::string& oldPath, const std::string& newPath);

// The path with its extension replaced by `extension` (".exe"), or appended when it has none.
std::string pathWithExtension(const std::string& path, const std::string& extension);
// Moves the file to `pathWithExtension`; nothing happens (false) when `extension` is shorter
// than 2 characters or the new path is not valid. Like renameIfValidPath, a best-effort step
// whose callers may ignore the result.
bool changeExtensionAndRename(const std::string& path, const std::string& extension);

}  // namespace lz
