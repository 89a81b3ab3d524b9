/*
 * Drives the workspace's tool list through WorkspaceFixture: naming rules, adding records
 * directly, by drop and by dialog, then renaming, deleting and launching. Each test sets fake
 * answers on ui, or fake behaviour on tools, shell and icons, before calling the workspace. It
 * then checks the stored records, the rows shown, the dialogs and messages ui recorded, and the
 * paths shell opened. Records written by addTool appear as rows only after fillItemList, which
 * tests call before selecting a row.
 */
#include "WorkspaceFixture.h"
#include "drawing/PngCodec.h"
#include "workspace/ShellLink.h"

namespace lz {
namespace {

// The name is the last path part with its last extension cut. A path with a drive letter is split
// at backslashes, while a Linux path keeps them in the name. A hidden file such as .hidden loses
// everything after the dot and is named empty, and a path ending in a slash is named /.
TEST(ToolRowName, NamingRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/Apps/Editor/edit.exe", "edit"},
      {"/d/Data/Reports", "Reports"},
      {"/d/tools/a.b.c.exe", "a.b.c"},
      {"/home/u/.hidden", ""},
      {"/", "/"},
      {"/media/E/", "/"},
      {"/opt/工具/记事本.AppImage", "记事本"},
      {"D:\\Apps\\edit.exe", "edit"},  // a Windows link target is cut at its last "\"
      {"D:\\Apps\\edit", "edit"},
      {"E:\\", "E"},
      {"/home/u/odd\\name.sh", "odd\\name"},  // on Linux "\" is an ordinary character
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(toolRowName(path), name) << path;
  // A directory keeps every dot of its name.
  EXPECT_EQ(toolRowName("/opt/app-1.2", true), "app-1.2");
  EXPECT_EQ(toolRowName("/home/zhang.san", true), "zhang.san");
}

using ToolsList = WorkspaceFixture;

// With writes failing, neither the direct call nor the pending-path route may leave a blank
// record. The records and the rows shown both stay at the one tool added first.
TEST_F(ToolsList, AFailedWriteLeavesNoBlankRecord) {
  addTool("kept", "/apps/kept");
  tools.failWrites = true;
  EXPECT_FALSE(addToolRecord(tools, pictures, "/usr/bin/env", "", {}));
  // The pending path together with the flag makes addToolFromPath use this path instead of asking
  // through a dialog.
  workspace.pendingToolPath = "/usr/bin/env";
  workspace.addFromPendingPath = true;
  workspace.addToolFromPath();
  tools.failWrites = false;
  EXPECT_EQ(recordNames(), std::vector<std::string>{"kept"});
  workspace.fillItemList();
  EXPECT_EQ(workspace.list().rows.size(), 1u);
}

TEST_F(ToolsList, AddToolRecordTakesIconAndNameFromTheFile) {
  TempDir dir;
  icons.program = RgbaImage(32, 32, argb(255, 10, 20, 30));
  icons.namedIcons["accessories-text-editor"] = RgbaImage(32, 32, argb(255, 1, 2, 3));
  const std::string program = dir.file("run", "#!/bin/sh\n", true);
  const std::string entry = dir.file("editor.desktop",
                                     "[Desktop Entry]\nType=Application\nName=Editor\nName[zh_CN]=文本编辑器\n"
                                     "Exec=gedit %U\nIcon=accessories-text-editor\n");
  const std::string document = dir.file("notes.txt");
  ASSERT_TRUE(addToolRecord(tools, pictures, program, "", {}));
  ASSERT_TRUE(addToolRecord(tools, pictures, entry, "", {}));
  ASSERT_TRUE(addToolRecord(tools, pictures, document, "", {}));
  ASSERT_TRUE(addToolRecord(tools, pictures, dir.path.string(), "", {}));
  // A path that does not exist keeps the given name and icon bytes, the name cut to its first ten
  // characters.
  ASSERT_TRUE(addToolRecord(tools, pictures, "/gone/app.exe", "十二个汉字十二个汉字十二", {7, 7}));

  // The desktop entry is named by its zh_CN Name and the folder by its last part.
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"run", "文本编辑器", "notes", dir.path.filename().string(),
                                                     "十二个汉字十二个汉字"}));  // 20 bytes at most
  // Records are numbered from 1 in the order added: 1 is the program, 2 the desktop entry and 5
  // the missing path.
  auto iconOf = [&](int n) {
    tools.goTo(n);
    return tools.readBytes(kToolIconField);
  };
  const auto programIcon = decodePng(iconOf(1));
  ASSERT_TRUE(programIcon);
  EXPECT_EQ(programIcon->at(0, 0), argb(255, 10, 20, 30));
  ASSERT_TRUE(decodePng(iconOf(2)));
  // The desktop entry's icon comes from icons.namedIcons under its Icon= name.
  EXPECT_EQ(decodePng(iconOf(2))->at(5, 5), argb(255, 1, 2, 3));
  EXPECT_TRUE(iconOf(3).empty());  // a document carries no icon of its own
  EXPECT_TRUE(iconOf(4).empty());  // nor does a directory
  EXPECT_EQ(iconOf(5), (std::vector<std::uint8_t>{7, 7}));
  tools.goTo(5);
  EXPECT_EQ(tools.readText(kToolPathField), "/gone/app.exe");
}

TEST_F(ToolsList, DroppedPaths) {
  TempDir dir;
  // A shell link to D:\Apps\edit.exe, the smallest the reader accepts.
  std::string link(76, '\0');
  link[0] = 0x4C;
  const unsigned char clsid[] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  std::copy(std::begin(clsid), std::end(clsid), link.begin() + 4);
  link[20] = 2;  // HasLinkInfo
  std::string info(28, '\0');
  // Header size 0x1C (28), flag 1, base path at 28 and suffix at 45. The 16-character path plus
  // its zero ends at 44, so the second zero at 45 is an empty suffix. The block is 46 bytes, a
  // size stored at info[0] below, and no terminal block follows it.
  info[4] = 0x1C, info[8] = 1, info[16] = 28, info[24] = 45;
  info += std::string("D:\\Apps\\edit.exe") + '\0' + '\0';
  info[0] = static_cast<char>(info.size());
  link += info;
  std::string networkLink = link;
  // With no ID list, link info starts right at 76 and its flags field sits 8 bytes in; 2 leaves
  // only the network flag.
  networkLink[76 + 8] = 2;

  struct Case {
    std::string path;
    std::string addedName;  // empty: nothing is added
  };
  const std::string elf = dir.file("viewer",
                                   "\x7F"
                                   "ELF",
                                   true);
  shell.contentTypes[elf] = "application/x-executable";
  const std::string appImage = dir.file("Tool.AppImage", "AI", true);
  shell.contentTypes[appImage] = "application/vnd.appimage";
  const std::string executablePdf = dir.file("manual.pdf", "%PDF-1.4", true);  // any file on a FAT stick
  shell.contentTypes[executablePdf] = "application/pdf";
  // Added: a lowercase .lnk to a local target, a lowercase .exe whatever its content, files the
  // shell types as a program or an AppImage, a shell script, a file with no extension, any folder,
  // and a valid desktop entry. Uppercase extensions count only when the content makes a program.
  // An execute bit on a PDF or on an empty file adds nothing.
  const Case cases[] = {
      {dir.file("Editor.lnk", link), "edit"},
      {dir.file("Upper.LNK", link), ""},
      {dir.file("Share.lnk", networkLink), ""},
      {dir.file("Garbage.lnk", std::string(300, '\x7F')), ""},
      {dir.file("tool.exe"), "tool"},
      {dir.file("TOOL.EXE"), ""},
      {dir.file("RUN.EXE", "#!/bin/sh\n", true), "RUN"},  // a program by its content
      {dir.file("script.sh", "#!/bin/sh\n", true), "script"},
      {elf, "viewer"},
      {appImage, "Tool"},
      {executablePdf, ""},  // an execute bit alone makes no program
      {dir.file("empty.bin", "", true), ""},
      {dir.file("noextension"), "noextension"},
      {dir.dir("Data"), "Data"},
      // Folders are folders whatever dots their paths hold.
      {dir.dir("my.folder"), "my.folder"},
      {dir.dir("zhang.san/工程"), "工程"},
      {dir.dir(".local/share/app-1.2"), "app-1.2"},
      {dir.file("zhang.san/notes"), "notes"},
      {dir.file("readme.txt"), ""},
      {dir.file("term.desktop", "[Desktop Entry]\nType=Application\nName=Terminal\nExec=xterm\n"), "Terminal"},
      {dir.file("broken.desktop", "\x01\x02 not an entry"), ""},
  };
  for (const auto& c : cases) {
    // before is read for each case, so every path is judged on its own and rejected paths must add
    // nothing.
    const int before = tools.recordCount();
    workspace.addDroppedPath(c.path);
    if (c.addedName.empty()) {
      EXPECT_EQ(tools.recordCount(), before) << c.path;
    } else {
      ASSERT_EQ(tools.recordCount(), before + 1) << c.path;
      EXPECT_EQ(recordNames().back(), c.addedName) << c.path;
    }
    // Every add leaves the pending state idle, so the next "添加工具(&X)" shows its dialog.
    EXPECT_FALSE(workspace.addFromPendingPath);
    EXPECT_TRUE(workspace.pendingToolPath.empty());
  }
  // ui records no dialog or message for any drop, the refused ones included.
  EXPECT_TRUE(ui.shown.empty());
  // Every added record got a row.
  EXPECT_EQ(workspace.list().rows.size(), static_cast<std::size_t>(tools.recordCount()));
}

TEST_F(ToolsList, AddByDialogAndFolderPicker) {
  // Each answer list is used in order, and an empty string cancels that dialog.
  ui.fileAnswers = {"/opt/app/edit.exe", ""};
  ui.folderAnswers = {"/home/u/Reports", ""};
  workspace.addToolFromPath();
  workspace.addToolFromPath();  // cancelled after a successful add: nothing more
  workspace.addFolderTool();
  workspace.addFolderTool();  // cancelled
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"edit", "Reports"}));
  // All four dialogs were shown, the cancelled ones included. The file dialogs come first with the
  // executable filter, then the two folder pickers.
  ASSERT_EQ(ui.shown.size(), 4u);
  EXPECT_EQ(ui.shown[0].text, kExecutableFilter);
  EXPECT_EQ(ui.shown[2].kind, "folder");
  EXPECT_EQ(ui.shown[2].title, "请选择你要添加的目录：");
  EXPECT_EQ(ui.shown[3].kind, "folder");
  EXPECT_TRUE(autoHide.enabled());
  // Column 1 holds each tool's path.
  EXPECT_EQ(column(1), (std::vector<std::string>{"/opt/app/edit.exe", "/home/u/Reports"}));

  // Once the panel is pinned, an add no longer leaves auto-hide enabled.
  autoHide.setPinned(true);
  workspace.addToolFromPath();
  EXPECT_FALSE(autoHide.enabled());  // a pinned panel stays without auto-hide
}

// An empty name brings a warning; answering OK asks again, and the second, non-empty answer is
// written. stayOnTopCalls shows stay-on-top turned off for the dialogs and back on afterwards.
TEST_F(ToolsList, RenameAsksAgainOnEmptyName) {
  addTool("old", "/a/old");
  workspace.fillItemList();
  workspace.selectRow(0);
  ui.inputAnswers = {std::string(), std::string("新名字")};
  ui.messageAnswers = {kAnswerOk};
  workspace.renameItem();
  EXPECT_EQ(recordNames(), std::vector<std::string>{"新名字"});
  EXPECT_EQ(ui.messages(), std::vector<std::string>{"项目名不能为空！"});
  EXPECT_EQ(ui.shown[0].title, "请输入新项目名：");
  EXPECT_EQ(stayOnTopCalls, (std::vector<bool>{false, true}));
  EXPECT_EQ(column(0), std::vector<std::string>{"新名字"});

  workspace.selectRow(0);
  // An empty name answered with Cancel, and an input cancelled outright with nullopt, both leave
  // the name as it was.
  ui.inputAnswers = {std::string()};
  ui.messageAnswers = {kAnswerCancel};
  workspace.renameItem();
  ui.inputAnswers = {std::nullopt};
  workspace.renameItem();
  EXPECT_EQ(recordNames(), std::vector<std::string>{"新名字"});
  EXPECT_TRUE(autoHide.enabled());
}

// After row 1 of three is deleted, row 1 must launch the former third tool, so row indexes follow
// the shortened list.
TEST_F(ToolsList, DeletingTheSecondOfThreeThenLaunchingTheNewSecondRow) {
  addTool("one", "/apps/one");
  addTool("two", "/apps/two");
  addTool("three", "/apps/three");
  workspace.fillItemList();
  workspace.selectRow(1);
  ui.messageAnswers = {kAnswerOk};
  workspace.deleteItem();
  EXPECT_EQ(ui.messages().front(), "这是应用删除，只是删除表中的快捷方式，原应用保持不变！确定要删除？");
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(stayOnTopCalls, (std::vector<bool>{false, true}));

  workspace.selectRow(1);
  workspace.launchSelectedItem();
  EXPECT_EQ(shell.opened, std::vector<std::string>{"/apps/three"});
  // Launching waits 50 ms through ui and hides the window once.
  EXPECT_EQ(ui.waitedMs, 50);
  EXPECT_EQ(hides, 1);

  workspace.selectRow(0);
  // Cancelling the confirmation keeps both records.
  ui.messageAnswers = {kAnswerCancel};
  workspace.deleteItem();
  EXPECT_EQ(recordNames(), (std::vector<std::string>{"one", "three"}));
}

TEST_F(ToolsList, DeleteAllAsksFirst) {
  addTool("one", "/apps/one");
  workspace.fillItemList();
  // The first confirmation is cancelled and the second accepted, each call asking once.
  ui.messageAnswers = {kAnswerCancel, kAnswerOk};
  workspace.deleteAllTools();
  EXPECT_EQ(tools.recordCount(), 1);
  EXPECT_EQ(stayOnTopCalls, (std::vector<bool>{false, true}));  // back as it was
  workspace.deleteAllTools();
  EXPECT_EQ(tools.recordCount(), 0);
  EXPECT_TRUE(workspace.list().rows.empty());
  EXPECT_EQ(ui.messages(), (std::vector<std::string>{"确定要全部删除？", "确定要全部删除？"}));
}

// A file tool opens the folder holding it, and a directory tool opens its parent, both with a
// trailing slash.
TEST_F(ToolsList, OpenContainingFolder) {
  addTool("edit", "/d/Apps/Editor/edit.exe");
  addTool("Data", "/d/Data");
  workspace.fillItemList();
  workspace.selectRow(0);
  workspace.openContainingFolder();
  workspace.selectRow(1);
  workspace.openContainingFolder();
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"/d/Apps/Editor/", "/d/"}));
}

// The hook records each path it is asked about, refuses any under Zeldor, and maps the other to an
// .exe path, which is what gets opened. A.DLL never reaches the hook and is opened as it is. The
// refused launch neither opens anything nor hides the window.
TEST_F(ToolsList, LaunchingASiblingToolGoesThroughItsHook) {
  WorkspaceHooks h = hooks();
  std::vector<std::string> asked;
  h.launchSiblingTool = [&](const std::string& path) -> std::optional<std::string> {
    asked.push_back(path);
    return path.find("Zeldor") != std::string::npos ? std::nullopt
                                                    : std::optional<std::string>("/run/file/Kavrin/pelu.exe");
  };
  // ws is built from the fixture's objects with h in place of the fixture's hooks. It reads the
  // tools that addTool writes to the shared table once fillItemList runs.
  Workspace ws(platform, autoHide, tools, pictures, clipboard, config, h);
  addTool("*音乐下载", "/run/file/Kavrin/pelu.dll");
  addTool("*万能格式转换", "/run/file/Zeldor/tirn.dll");
  addTool("upper", "/run/file/X/A.DLL");
  ws.fillItemList();
  for (int row : {0, 1, 2}) {
    ws.selectRow(row);
    ws.launchSelectedItem();
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"/run/file/Kavrin/pelu.dll", "/run/file/Zeldor/tirn.dll"}));
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"/run/file/Kavrin/pelu.exe", "/run/file/X/A.DLL"}));
  EXPECT_EQ(hides, 2);  // the refused tool leaves the window where it is
}

}  // namespace
}  // namespace lz
