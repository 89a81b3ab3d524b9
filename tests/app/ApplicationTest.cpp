// The whole program over fake ports in a fresh run folder: it comes up, answers its keys and
// quits.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/Application.h"
#include "platform/MouseWatch.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileIcons.h"
#include "platform/fake/FakeHotkeys.h"
#include "platform/fake/FakeMixer.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeSoundPlayer.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/FakeUi.h"
#include "shell/MainWindow.h"
#include "shell/MenuItems.h"
#include "support/TempFolder.h"
#include "tools/KeySender.h"

namespace lz {
namespace {

class NoMouseWatch : public MouseWatch {
 public:
  bool start(Handler) override { return false; }
  void sync() override {}
};

class NoKeySender : public KeySender {
 public:
  void pressKeys(const std::vector<int>&) override {}
};

// The fakes of one run, lent to the application like main lends the desktop's ports.
struct FakePorts {
  FakeUi ui;
  FakeClock clock;
  FakeProcesses processes;
  FakeShell shell;
  FakeSoundPlayer soundPlayer;
  FakeSystemInfo systemInfo;
  FakeFileIcons fileIcons;
  FakeClipboard clipboard;
  FakeMixer mixer;
  FakeHotkeys hotkeys;
  NoMouseWatch mouseWatch;
  NoKeySender keySender;
  Platform platform{&ui, &clock, &processes, &shell, &soundPlayer, &systemInfo, &fileIcons, &clipboard, &mixer};

  AppPorts app() { return {platform, hotkeys, mouseWatch, keySender, {}}; }
  // The id the key was grabbed under, 0 when it was not.
  int idOf(int modifiers, int virtualKey) const {
    // The key as it is held now: the panel takes some keys again once their actions exist.
    for (const FakeHotkeys::Registration& r : hotkeys.registered)
      if (r.modifiers == modifiers && r.virtualKey == virtualKey && r.id != 0 &&
          std::find(hotkeys.unregistered.begin(), hotkeys.unregistered.end(), r.id) == hotkeys.unregistered.end())
        return r.id;
    return 0;
  }
};

// Hidden, the panel leaves only a strip at a screen edge.
bool docked(const QWidget& window) {
  const QRect frame = window.frameGeometry();
  return frame.bottom() < 20 || frame.right() < 20;
}

TEST(ApplicationTest, StartsInAFreshRunFolderAnswersItsKeysAndQuits) {
  test::TempFolder root("lz-app");
  FakePorts ports;
  const AppPaths paths{root / "run", root / "run" / "lanzhou-toolbox", root / "config", root / "desktop"};
  std::filesystem::create_directories(paths.runDir);
  {
    Application app(ports.app(), paths);
    app.start();
    MainWindow& window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("岚舟文件工具箱")));
    ASSERT_NE(window.workspaceTabs(), nullptr);
    EXPECT_GE(window.workspaceTabs()->count(), 1);
    EXPECT_EQ(window.workspaceTabs()->currentIndex(), kToolsTab);
    // The run folder was laid out.
    EXPECT_TRUE(std::filesystem::exists(paths.runDir / "file" / "cx.edb"));
    EXPECT_TRUE(ports.ui.shown.empty()) << ports.ui.shown.front().text;

    // F1 hides the shown panel, Ctrl+Alt+K brings it back.
    const int f1 = ports.idOf(0, 112);
    const int shiftK = ports.idOf(kModControl | kModAlt, 75);
    ASSERT_NE(f1, 0);
    ASSERT_NE(shiftK, 0);
    ASSERT_FALSE(docked(window));
    ports.hotkeys.press(f1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return docked(window); }));
    ports.hotkeys.press(shiftK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !docked(window); }));

    // The tray menu's quit ends the event loop with the window gone.
    QTimer::singleShot(0, &window, [&] { window.menuItem(MenuItemId::TrayQuit)->trigger(); });
    QTimer failSafe;
    failSafe.setSingleShot(true);
    QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    failSafe.start(30'000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
  }
  // Nothing the application set up outlives it: a key pressed now reaches nobody.
  ports.hotkeys.press(ports.idOf(0, 112));
}

}  // namespace
}  // namespace lz
