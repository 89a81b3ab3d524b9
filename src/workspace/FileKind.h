#pragma once

#include <string>
#include <string_view>

namespace lz {

class Shell;

// What a local path is to the desktop when the user opens it.
enum class FileKind {
  Missing,
  Folder,
  Document,      // opens with the default application of its content type
  Program,       // an executable file whose content is a program: ELF, a "#!" script, an AppImage
  DesktopEntry,  // a ".desktop" launcher
};

// The facts the decision rests on, gathered from the file system and the MIME database.
struct FileFacts {
  bool exists = false;
  bool directory = false;
  bool executable = false;         // a regular file the user may execute
  bool startsWithShebang = false;  // the first line begins with "#!"
  bool elf = false;                // the file begins with the ELF signature
  std::string contentType;         // shared-mime-info type, e.g. "application/pdf"; may be empty
  std::string name;                // the last path component
};

// An execute bit alone makes no program: removable media (FAT, exFAT, NTFS) give every file
// mode 755, and documents there still open with their application.
FileKind classifyFile(const FileFacts& facts);

// The MIME types of files that run by themselves: ELF programs and libraries, shell scripts
// and AppImages.
bool isProgramContentType(std::string_view contentType);

// Gathers the facts for `path`; the content type is asked of the shell only where it matters
// (regular files with an execute bit).
FileFacts fileFactsOf(const std::string& path, Shell& shell);
inline FileKind fileKindOf(const std::string& path, Shell& shell) {
  return classifyFile(fileFactsOf(path, shell));
}

}  // namespace lz
