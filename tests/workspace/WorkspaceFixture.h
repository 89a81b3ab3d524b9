#pragma once

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/Platform.h"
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
  AutoHide autoHide;
  Platform platform{.ui = &ui, .processes = &processes, .shell = &shell, .fileIcons = &icons};
  FilePictures pictures{icons};
  int hides = 0;
  std::vector<bool> stayOnTopCalls;
  std::vector<std::string> forgottenTabs;
  Workspace workspace{platform, autoHide, tools, pictures, hooks()};

  // Program icons come from the fakes only, never from the machine's launchers.
  WorkspaceFixture() { pictures.setApplicationFolders({"/nonexistent/applications"}); }

  WorkspaceHooks hooks() {
    WorkspaceHooks h;
    h.hideMainWindow = [this] { ++hides; };
    autoHide.setTopmostSwitch([this](bool on) { stayOnTopCalls.push_back(on); });
    h.forgetFolderTab = [this](const FolderTab& tab) { forgottenTabs.push_back(tab.name); };
    return h;
  }

  void addTool(const std::string& name, const std::string& path, std::vector<std::uint8_t> icon = {}) {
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

  std::vector<std::string> recordNames() {
    std::vector<std::string> names;
    for (int n = 1; n <= tools.recordCount(); ++n) {
      tools.goTo(n);
      names.push_back(tools.readText(kToolNameField));
    }
    return names;
  }
};

}  // namespace lz
