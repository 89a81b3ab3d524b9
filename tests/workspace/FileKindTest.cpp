/*
 * Checks that a file's kind comes from its content and execute bit rather than its name.
 * classifyFile is pure over hand-built FileFacts. fileFactsOf and fileKindOf read real files from
 * a TempDir and ask a FakeShell for content types, whose answers are preset per path in
 * contentTypes.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/fake/FakeShell.h"
#include "workspace/FileKind.h"

namespace lz {
namespace {

TEST(FileKind, DecidedByContentNotByTheExecuteBit) {
  // Builds the facts of an existing regular file, so only the name, execute bit, content type and
  // shebang vary per case.
  auto file = [](const char* name, bool executable, const char* type, bool shebang = false) {
    FileFacts facts;
    facts.exists = true;
    facts.name = name;
    facts.executable = executable;
    facts.contentType = type;
    facts.startsWithShebang = shebang;
    return facts;
  };
  // The folder has a dotted name, so a name that looks like a file name cannot make it a file.
  FileFacts folder;
  folder.exists = folder.directory = true;
  folder.name = "zhang.san";
  // From the table: Program needs the execute bit together with an executable, shared-library,
  // shell-script or AppImage type, or a shebang. Without the bit the same file is a Document. A
  // Windows executable or a zero-size file stays a Document even with the bit. A DesktopEntry is
  // chosen by the ".desktop" name or by the desktop type, whatever the bit. Default FileFacts,
  // where exists is false, give Missing.
  const std::pair<FileFacts, FileKind> cases[] = {
      {FileFacts{}, FileKind::Missing},
      {folder, FileKind::Folder},
      {file("report.pdf", true, "application/pdf"), FileKind::Document},  // FAT, exFAT, NTFS: every file is 755
      {file("photo.jpg", false, "image/jpeg"), FileKind::Document},
      {file("gimp", true, "application/x-executable"), FileKind::Program},
      {file("app", true, "application/x-pie-executable"), FileKind::Program},
      {file("ls", true, "application/x-sharedlib"), FileKind::Program},  // PIE programs, as older databases name them
      {file("build.sh", true, "application/x-shellscript"), FileKind::Program},
      {file("tool", true, "text/x-python", true), FileKind::Program},  // any "#!" script
      {file("Krita.AppImage", true, "application/vnd.appimage"), FileKind::Program},
      {file("old.AppImage", true, "application/x-iso9660-appimage"), FileKind::Program},
      {file("gimp", false, "application/x-executable"), FileKind::Document},  // no bit: never run
      {file("run.sh", false, "application/x-shellscript", true), FileKind::Document},
      {file("setup.exe", true, "application/x-ms-dos-executable"), FileKind::Document},
      {file("empty", true, "application/x-zerosize"), FileKind::Document},
      {file("Editor.desktop", false, ""), FileKind::DesktopEntry},
      {file("Editor.desktop", true, "application/x-desktop"), FileKind::DesktopEntry},
      {file("launcher", true, "application/x-desktop"), FileKind::DesktopEntry},
  };
  // The name and type are printed on failure so the failing row can be identified.
  for (const auto& [facts, kind] : cases)
    EXPECT_EQ(classifyFile(facts), kind) << facts.name << " " << facts.contentType;
}

TEST(FileKind, FactsFromTheFileSystemAskTheTypeOnlyOfExecutables) {
  TempDir dir;
  FakeShell shell;
  // Created with true, unlike plain below, which fileFactsOf reports as not executable. It has no
  // contentTypes entry, so only its shebang can make it a Program.
  const std::string script = dir.file("run", "#!/bin/sh\necho\n", true);
  const std::string pdf = dir.file("manual.pdf", "%PDF-1.4", true);
  // contentTypes maps a path to what the fake shell answers when asked for that file's type.
  shell.contentTypes[pdf] = "application/pdf";
  const std::string plain = dir.file("notes.txt", "#!not run");
  shell.contentTypes[plain] = "text/plain";

  // Our own programs keep Windows names: the ELF signature decides, not the ".exe".
  const std::string tool = dir.file("doziz.exe",
                                    std::string("\x7f"
                                                "ELF\x02\x01\x01",
                                                7),
                                    true);
  // The shell names tool a Windows executable, yet it is expected to be a Program because of its
  // leading bytes.
  shell.contentTypes[tool] = "application/x-ms-dos-executable";
  const std::string windows = dir.file("setup.exe", "MZ\x90", true);
  shell.contentTypes[windows] = "application/x-ms-dos-executable";

  EXPECT_EQ(fileKindOf(tool, shell), FileKind::Program);
  EXPECT_EQ(fileKindOf(windows, shell), FileKind::Document);
  EXPECT_EQ(fileKindOf(script, shell), FileKind::Program);
  EXPECT_EQ(fileKindOf(pdf, shell), FileKind::Document);
  // Because plain is not executable, its type is never asked, even though the shell has one ready.
  const FileFacts facts = fileFactsOf(plain, shell);
  EXPECT_FALSE(facts.executable);
  EXPECT_TRUE(facts.contentType.empty());  // not asked
  EXPECT_EQ(classifyFile(facts), FileKind::Document);
  EXPECT_EQ(fileKindOf(dir.dir("my.folder"), shell), FileKind::Folder);
  // A path that does not exist gives Missing rather than an error.
  EXPECT_EQ(fileKindOf(dir.path.string() + "/gone", shell), FileKind::Missing);
  // The name is only the last path component, not the full path.
  EXPECT_EQ(fileFactsOf(script, shell).name, "run");
}

}  // namespace
}  // namespace lz
