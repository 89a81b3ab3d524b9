// The controllers on the real main window: every control they need is found under its name
// and type.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "actions/ShutdownController.h"
#include "actions/VolumeController.h"
#include "actions/WebSearchController.h"
#include "app/AppState.h"
#include "platform/Platform.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMixer.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "search/SearchPageController.h"
#include "shell/MainWindow.h"

namespace lz {
namespace {

using ::testing::ElementsAre;

TEST(MainWindowWiring, ControllersDriveTheMainWindowsControls) {
  FakeUi ui;
  FakeClock clock;
  FakeProcesses processes;
  FakeShell shell;
  FakeMixer mixer;
  Platform platform;
  platform.ui = &ui;
  platform.clock = &clock;
  platform.processes = &processes;
  platform.shell = &shell;
  platform.mixer = &mixer;
  AppState state;
  MainWindow window;
  auto* search = new SearchPageController(window, platform);
  auto* shutdown = new ShutdownController(window, platform, {}, [] {});
  new WebSearchController(window, platform, state);
  new VolumeController(window, platform, state);

  EXPECT_EQ(window.control<QComboBox>("SearchScopeCombo")->itemText(0), QStringLiteral("所有硬盘分区"));
  window.control<QAbstractButton>("SearchStartButton")->click();
  EXPECT_EQ(search->resultMenu(), window.menu("SearchResultMenu"));

  EXPECT_FALSE(window.control<QWidget>("WebSearchIcon")->isEnabled());
  window.control<QAbstractButton>("CmdButton")->click();

  EXPECT_EQ(window.control<QAbstractButton>("ShutdownButton")->text(), QStringLiteral("关"));
  EXPECT_FALSE(window.control<QLabel>("ShutdownCountdownLabel")->isVisibleTo(&window));
  window.control<QAbstractButton>("ShutdownButton")->click();
  EXPECT_TRUE(shutdown->shutdownWindow());

  EXPECT_THAT(ui.messages(), ElementsAre("请输入要查找的部分文件名！"));
  EXPECT_THAT(processes.started, ElementsAre(std::vector<std::string>{"x-terminal-emulator"}));
}

}  // namespace
}  // namespace lz
