// The controllers on the real main window: every control they need is found under its name
// and type.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include "actions/ShutdownController.h"
#include "actions/VolumeController.h"
#include "actions/WebSearchController.h"
#include "platform/Platform.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeMixer.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "search/SearchPageController.h"
#include "settings/StartupSettings.h"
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
  LoadedSettings settings;
  MainWindow window;
  auto* search = new SearchPageController(window, platform);
  auto* shutdown = new ShutdownController(window, platform, {}, [] {});
  new WebSearchController(window, platform, settings);
  new VolumeController(window, platform);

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

// The darkest pixel of the box's text, and whether any text was drawn at all.
std::pair<QColor, bool> darkestTextPixel(QWidget* box) {
  const QImage picture = box->grab().toImage();
  int darkest = 255 * 3;
  QColor colour(Qt::white);
  // Inside the frame only: the frame has a colour of its own.
  for (int y = 3; y < picture.height() - 3; ++y)
    for (int x = 3; x < picture.width() - 3; ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      const int sum = pixel.red() + pixel.green() + pixel.blue();
      if (sum < darkest) darkest = sum, colour = pixel;
    }
  return {colour, darkest < 255 * 3 - 30};
}

TEST(MainWindowWiring, HintsAreGreyFromTheFirstPaint) {
  FakeUi ui;
  FakeShell shell;
  FakeProcesses processes;
  Platform platform;
  platform.ui = &ui;
  platform.shell = &shell;
  platform.processes = &processes;
  LoadedSettings settings;
  MainWindow window;
  // As at start-up: the saved colour style is applied before the controllers exist.
  window.applyColourStyle(4);
  new SearchPageController(window, platform);
  new WebSearchController(window, platform, settings);
  window.show();
  window.workspaceTabs()->setCurrentIndex(kSearchTab);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Box {
    const char* name;
    int grey;
  };
  for (const char* when : {"first paint", "after another style was chosen"}) {
    SCOPED_TRACE(when);
    for (const Box& box : {Box{"SearchNameEdit", 192}, Box{"WebSearchEdit", 128}}) {
      auto* edit = window.control<QLineEdit>(box.name);
      const auto [colour, drawn] = darkestTextPixel(edit);
      ASSERT_TRUE(drawn) << box.name;
      // Edges of the letters blend into the white ground; their cores are the hint colour.
      EXPECT_NEAR(colour.red(), box.grey, 12) << box.name;
      EXPECT_EQ(colour.red(), colour.green()) << box.name;
      EXPECT_EQ(colour.green(), colour.blue()) << box.name;
    }
    window.applyColourStyle(0);
  }
}

}  // namespace
}  // namespace lz
