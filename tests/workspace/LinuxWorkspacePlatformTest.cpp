/*
 * Tests the Linux platform layer: the RgbaImage to QImage conversion, icon lookup in the desktop
 * theme with drawn fallback pictures, LinuxShell opening desktop entries and programs, and
 * content-type classification into FileKind. LinuxShell is built over a FakeProcesses, so each
 * launch is recorded as an argument vector in processes.started and nothing is run. Test files
 * come from a TempDir, where the last argument of dir.file sets the execute bit.
 */
#include <gtest/gtest.h>

#include "WorkspaceFixture.h"
#include "drawing/QtImageConvert.h"
#include "platform/linux/LinuxFileIcons.h"
#include "platform/linux/LinuxShell.h"
#include "workspace/FileKind.h"

namespace lz {
namespace {

TEST(QtImageConvert, RoundTripKeepsStraightAlpha) {
  RgbaImage image(2, 1);
  image.set(0, 0, argb(128, 200, 100, 50));
  image.set(1, 0, argb(255, 1, 2, 3));
  // The half-transparent pixel has to come back with its colour channels unchanged, not only its
  // alpha, for the images to compare equal.
  EXPECT_EQ(toRgbaImage(toQImage(image)), image);
}

TEST(LinuxFileIcons, ThemeIconsAndDrawnPictures) {
  LinuxFileIcons icons;
  // An unknown extension and an empty one both give no icon, not an empty picture.
  EXPECT_FALSE(icons.typeIcon(".xyz-no-such-type"));
  EXPECT_FALSE(icons.typeIcon(""));
  // The folder, program and document pictures are drawn in code, so they are checked on any
  // machine: 32×32, opaque at (16, 20) and clear at the corner.
  for (const RgbaImage& picture : {icons.folderPicture(), icons.programPicture(), icons.documentPicture()}) {
    ASSERT_EQ(picture.width, 32);
    ASSERT_EQ(picture.height, 32);
    EXPECT_EQ(alphaOf(picture.at(16, 20)), 255u);  // drawn through the middle
    EXPECT_EQ(alphaOf(picture.at(0, 0)), 0u);      // transparent corner
  }
  // A registered type renders at 32×32 when the theme has it (Adwaita is installed with the build
  // dependencies; a bare machine without any theme has no icons to give).
  if (auto text = icons.typeIcon(".txt")) {
    EXPECT_EQ(text->width, 32);
    FilePictures pictures(icons);
    // Once the theme has a .txt icon, FilePictures returns it instead of the generic document
    // picture.
    EXPECT_NE(pictures.fileTypePicture(".txt"), pictures.documentPicture());
  }
}

TEST(LinuxShell, DesktopEntriesStartTheirExecLineWithoutAShell) {
  TempDir dir;
  FakeProcesses processes;
  LinuxShell shell(processes);
  // Executable, as desktops want their entries: still never run as a program itself.
  const std::string entry = dir.file("tool.desktop",
                                     "[Desktop Entry]\nType=Application\nName=Tool\n"
                                     "Exec=\"/opt/my tool/run\" --open %F; rm -rf x\nPath=/opt\n",
                                     true);
  EXPECT_TRUE(shell.open(entry));
  ASSERT_EQ(processes.started.size(), 1u);
  // The quoted path stays one argument, the %F field code is dropped, and ";", "rm", "-rf" and "x"
  // are passed as plain arguments because no shell reads the line.
  EXPECT_EQ(processes.started[0], (std::vector<std::string>{"/opt/my tool/run", "--open", ";", "rm", "-rf", "x"}));

  const std::string terminal =
      dir.file("top.desktop", "[Desktop Entry]\nType=Application\nName=Top\nExec=top\nTerminal=true\n", true);
  EXPECT_TRUE(shell.open(terminal));
  // Terminal=true wraps the command in x-terminal-emulator with -e.
  EXPECT_EQ(processes.started[1], (std::vector<std::string>{"x-terminal-emulator", "-e", "top"}));

  EXPECT_FALSE(shell.open(dir.file("empty.desktop", "[Desktop Entry]\nType=Application\nExec=\n", true)));
  // Without its execute bit, outside the application folders, a launcher is not trusted.
  EXPECT_FALSE(shell.open(dir.file("untrusted.desktop", "[Desktop Entry]\nType=Application\nExec=top\n")));
  EXPECT_FALSE(shell.open(dir.file("garbage.desktop", std::string(100, '\x01'), true)));
  EXPECT_FALSE(shell.open(dir.path.string() + "/missing.desktop"));
  // None of the four rejected entries (empty Exec, no execute bit, unreadable bytes, missing file)
  // started anything.
  EXPECT_EQ(processes.started.size(), 2u);

  const std::string program = dir.file("run.sh", "#!/bin/sh\n", true);
  EXPECT_TRUE(shell.open(program));
  // An executable that is not a desktop entry starts as a one-element argument vector holding its
  // own path.
  EXPECT_EQ(processes.started[2], std::vector<std::string>{program});
}

TEST(LinuxShell, ContentTypesTellProgramsFromDocuments) {
  TempDir dir;
  FakeProcesses processes;
  LinuxShell shell(processes);
  // The PDF is executable too, so its Document kind must come from the content type, not the
  // execute bit.
  const std::string pdf = dir.file("manual.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", true);
  const std::string script = dir.file("build", "#!/bin/sh\necho hi\n", true);
  EXPECT_EQ(shell.contentType(pdf), "application/pdf");
  EXPECT_EQ(fileKindOf(pdf, shell), FileKind::Document);
  EXPECT_EQ(shell.contentType(script), "application/x-shellscript");
  EXPECT_EQ(fileKindOf(script, shell), FileKind::Program);
  EXPECT_TRUE(isProgramContentType(shell.contentType("/bin/sh"))) << shell.contentType("/bin/sh");
  EXPECT_EQ(fileKindOf("/bin/sh", shell), FileKind::Program);
  // A folder path is classified as Folder.
  EXPECT_EQ(fileKindOf(dir.path.string(), shell), FileKind::Folder);
}

}  // namespace
}  // namespace lz
