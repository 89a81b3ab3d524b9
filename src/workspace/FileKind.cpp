#include "workspace/FileKind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DesktopEntry.h"
#include "platform/Shell.h"

namespace lz {
namespace {

// The first bytes of the file: a "#!" line or the ELF signature make a program whatever the
// file is called (the packaged tools keep names ending in ".exe", which the MIME database
// takes for Windows programs by their name alone).
void readProgramSignature(const std::string& path, FileFacts& facts) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  char head[4] = {};
  const ssize_t got = read(fd, head, sizeof head);
  close(fd);
  facts.startsWithShebang = got >= 2 && head[0] == '#' && head[1] == '!';
  facts.elf = got == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

}  // namespace

bool isProgramContentType(std::string_view type) {
  static constexpr std::string_view kPrograms[] = {
      "application/x-executable",  "application/x-pie-executable", "application/x-sharedlib",
      "application/x-shellscript", "application/vnd.appimage",     "application/x-iso9660-appimage",
  };
  for (std::string_view program : kPrograms)
    if (type == program) return true;
  return false;
}

FileKind classifyFile(const FileFacts& facts) {
  if (!facts.exists) return FileKind::Missing;
  if (facts.directory) return FileKind::Folder;
  if (hasDesktopEntryExtension(facts.name) || facts.contentType == "application/x-desktop")
    return FileKind::DesktopEntry;
  if (facts.executable && (facts.startsWithShebang || facts.elf || isProgramContentType(facts.contentType)))
    return FileKind::Program;
  return FileKind::Document;
}

FileFacts fileFactsOf(const std::string& path, Shell& shell) {
  FileFacts facts;
  facts.name = path.substr(path.find_last_of('/') + 1);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.directory = S_ISDIR(info.st_mode);
  facts.executable = S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
  if (facts.executable) {
    readProgramSignature(path, facts);
    facts.contentType = shell.contentType(path);
  }
  return facts;
}

}  // namespace lz
