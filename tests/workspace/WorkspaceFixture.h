/*
 * Builds a Workspace over fake platform services, a fake tools record table and a temporary run
 * folder, and counts every hook and change callback it fires so tests can assert on them. Members
 * initialize in declaration order, so each fake, counter and the config path exist before
 * `workspace`, declared last, is built from them.
 */
#pragma once

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/Platform.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeFileIcons.h"
#include "platform/fake/FakeMemoryRecordTable.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "shell/AutoHide.h"
#include "workspace/FilePictures.h"
#include "workspace/ToolsTable.h"
#include "workspace/Workspace.h"

namespace lz {

// The workspace over fakes, with the panel hooks recording what they were asked.
struct WorkspaceFixture : ::testing::Test {
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  FakeFileIcons icons;
  FakeMemoryRecordTable tools{toolsTableLayout()};
  FakeClipboard clipboard;
  TempDir runFolder;  // the run folder: config.ini
  std::filesystem::path config = runFolder.path / "config.ini";
  AutoHide autoHide;
  Platform platform{.ui = &ui, .processes = &processes, .shell = &shell, .fileIcons = &icons};
  FilePictures pictures{icons};
  int hides = 0;
  std::vector<bool> stayOnTopCalls;
  int listChanges = 0;
  int tabPictureChanges = 0;
  // hooks() runs inside this initializer, so it may only touch members declared above this line.
  Workspace workspace{platform, autoHide, tools, pictures, clipboard, config, hooks()};

  // Program icons come from the fakes only, never from the machine's launchers.
  WorkspaceFixture() {
    pictures.setApplicationFolders({"/nonexistent/applications"});
    // The counters are attached after construction, so anything the workspace reports while being
    // built is not counted.
    workspace.onListChanged = [this] { ++listChanges; };
    workspace.onTabPicturesChanged = [this] { ++tabPictureChanges; };
  }

  WorkspaceHooks hooks() {
    WorkspaceHooks h;
    h.hideMainWindow = [this] { ++hides; };
    // Each call of hooks() also installs the topmost switch on autoHide, which records every
    // requested on/off value in call order.
    autoHide.setTopmostSwitch([this](bool on) { stayOnTopCalls.push_back(on); });
    return h;
  }

  void addTool(const std::string& name, const std::string& path, std::vector<std::uint8_t> icon = {}) {
    // Name, path and icon are written right after appendBlank; the icon defaults to no bytes.
    tools.appendBlank();
    tools.writeText(kToolNameField, name);
    tools.writeText(kToolPathField, path);
    tools.writeBytes(kToolIconField, icon);
  }

  std::vector<std::string> column(std::size_t c) const {
    std::vector<std::string> texts;
    for (const auto& row : workspace.list().rows) texts.push_back(row.text(c));
    return texts;
  }

  std::vector<std::string> tabNames() const {
    std::vector<std::string> names;
    for (const FolderTab& tab : workspace.folderTabs()) names.push_back(tab.name);
    return names;
  }

  // Selects the row showing `name` after a fill; false when no row shows it.
  bool select(const std::string& name) {
    // Refills first so the match is made against current rows; the first row whose column 0 equals
    // name wins.
    workspace.fillItemList();
    const auto& rows = workspace.list().rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].text(0) == name) {
        workspace.selectRow(static_cast<int>(r));
        return true;
      }
    return false;
  }

  bool listShows(const std::string& name) const {
    // Unlike select, reads the list as it stands without refilling.
    for (const auto& row : workspace.list().rows)
      if (row.text(0) == name) return true;
    return false;
  }

  std::vector<std::string> recordNames() {
    std::vector<std::string> names;
    // Records are numbered from 1 to recordCount, each visited with goTo before its name is read.
    for (int n = 1; n <= tools.recordCount(); ++n) {
      tools.goTo(n);
      names.push_back(tools.readText(kToolNameField));
    }
    return names;
  }
};

}  // namespace lz
