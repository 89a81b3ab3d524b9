/*
 * Tests the web-search, quick-launch, shutdown and volume controllers on a bare widget that
 * carries the main window's control names, with fake platform services recording what would be
 * opened, started or written. ActionsFixture builds the widgets and plugs the fakes into a
 * Platform; ShutdownFixture adds a ShutdownController with no final pause and helpers to type a
 * target time and press dialog buttons. Tests drive real Qt clicks, key presses and focus events,
 * move time by setting the fake wall clock and steady clock, and use qWaitFor wherever the
 * controllers react on their own timers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "actions/ShutdownController.h"
#include "actions/ShutdownWindow.h"
#include "actions/VolumeController.h"
#include "actions/WebSearchController.h"
#include "platform/Platform.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeHotkeys.h"
#include "platform/fake/FakeMixer.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeUi.h"
#include "settings/StartupSettings.h"

namespace lz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Argv = std::vector<std::string>;

// The quick-action controls of the main window, under the names it gives them.
struct ActionsFixture : ::testing::Test {
  // The controllers find their controls by object name, so every name set here must be the one the
  // main window uses.
  ActionsFixture() {
    webEdit->setObjectName("WebSearchEdit");
    // The edit starts out holding the hint text, as the main window shows it before the controller
    // is built.
    webEdit->setText(QStringLiteral("必应搜索···"));
    webIcon->setObjectName("WebSearchIcon");
    // The quick-launch buttons are reached only by name through control, so no members hold them;
    // the window owns and deletes them.
    for (const char* name : {"CmdButton", "CalculatorButton", "MyComputerButton", "BrowserButton"})
      (new QToolButton(&window))->setObjectName(name);
    shutdownButton->setObjectName("ShutdownButton");
    countdownLabel->setObjectName("ShutdownCountdownLabel");
    // Platform keeps plain pointers to the fakes, which are fixture members and so outlive every
    // controller made in a test body.
    platform.ui = &ui;
    platform.clock = &clock;
    platform.processes = &processes;
    platform.shell = &shell;
    platform.mixer = &mixer;
  }

  template <typename T>
  T* control(const char* name) {
    // Returns null when the window has no child of that type and name.
    return window.findChild<T*>(name);
  }
  void focus(QWidget* widget, QEvent::Type type) {
    // Sending the event straight to the widget runs its focus handling without the window needing
    // to be shown or active.
    QFocusEvent event(type, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(widget, &event);
  }

  // Declared before the child widgets so it already exists when they are created with it as their
  // parent; its destructor deletes them.
  QWidget window;
  QLineEdit* webEdit = new QLineEdit(&window);
  QToolButton* webIcon = new QToolButton(&window);
  QPushButton* shutdownButton = new QPushButton(QStringLiteral("关"), &window);
  QLabel* countdownLabel = new QLabel(&window);
  FakeUi ui;
  FakeClock clock;
  FakeProcesses processes;
  FakeShell shell;
  FakeMixer mixer;
  // Default settings; a test may change fields after a controller is built.
  LoadedSettings settings;
  Platform platform;
};

TEST_F(ActionsFixture, WebSearchHintAndIconFollowTheFocus) {
  WebSearchController controller(window, platform, settings);
  // While the hint is shown its text is grey and the search icon is disabled.
  EXPECT_EQ(webEdit->palette().color(QPalette::Text), QColor(128, 128, 128));
  EXPECT_FALSE(webIcon->isEnabled());
  // This press on the disabled icon must open nothing; the check on shell.opened at the end proves
  // it.
  QTest::mousePress(webIcon, Qt::LeftButton);  // disabled: no search for the hint

  // Focusing in clears the hint, turns the text black and enables the icon.
  focus(webEdit, QEvent::FocusIn);
  EXPECT_EQ(webEdit->text(), QString());
  EXPECT_EQ(webEdit->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_TRUE(webIcon->isEnabled());

  // The icon press and Return each open one search, which makes up the two addresses at the end;
  // each letter of "a b" is percent-encoded and the space becomes '+'.
  webEdit->setText(QStringLiteral("a b"));
  QTest::mousePress(webIcon, Qt::LeftButton);
  QTest::keyClick(webEdit, Qt::Key_Return);
  // Losing focus with real text leaves both the text and the enabled icon.
  focus(webEdit, QEvent::FocusOut);  // a real text stays, and so does the icon
  EXPECT_TRUE(webIcon->isEnabled());

  webEdit->clear();
  // Return on an empty box opens nothing; losing focus then brings the hint back and disables the
  // icon.
  QTest::keyClick(webEdit, Qt::Key_Return);  // nothing to search for
  focus(webEdit, QEvent::FocusOut);
  EXPECT_EQ(webEdit->text(), QStringLiteral("必应搜索···"));
  EXPECT_FALSE(webIcon->isEnabled());
  // Exactly two entries show that neither the disabled press nor the empty Return searched.
  EXPECT_THAT(shell.opened, ElementsAre("https://cn.bing.com/search?q=%61+%62", "https://www.baidu.com/s?wd=%61+%62"));
}

TEST_F(ActionsFixture, QuickLaunchButtonsStartTheirPrograms) {
  WebSearchController controller(window, platform, settings);
  settings.useDefaultBrowser = "ture";
  for (const char* name : {"CmdButton", "CalculatorButton", "MyComputerButton", "BrowserButton"})
    control<QToolButton>(name)->click();
  // Four clicks give two process starts and two shell opens, each list in click order.
  EXPECT_THAT(processes.started, ElementsAre(Argv{"x-terminal-emulator"}, Argv{"gnome-calculator"}));
  EXPECT_THAT(shell.opened, ElementsAre("/", "https://cn.bing.com"));
}

class ShutdownFixture : public ActionsFixture {
 protected:
  // With no final pause, the countdown window opens as soon as the target is reached rather than
  // after a real delay.
  ShutdownFixture() { controller.setFinalPauseMs(0); }
  // Only valid while the setting window is open; shutdownWindow is null otherwise and this would
  // dereference it.
  void typeTime(const char* hour, const char* minute, const char* second) {
    ShutdownWindow* dialog = controller.shutdownWindow();
    dialog->findChild<QLineEdit*>("ShutdownHourEdit")->setText(hour);
    dialog->findChild<QLineEdit*>("ShutdownMinuteEdit")->setText(minute);
    dialog->findChild<QLineEdit*>("ShutdownSecondEdit")->setText(second);
  }
  void click(QWidget* dialog, const char* button) { dialog->findChild<QPushButton*>(button)->click(); }

  // Counts calls of the main-window-closing callback that the controller is given.
  int mainWindowClosed = 0;
  // Declared after window and platform, so both exist when it is built and it is destroyed before
  // them.
  ShutdownController controller{window, platform, {}, [this] { ++mainWindowClosed; }};
};

TEST_F(ShutdownFixture, SetWatchCountDownAndShutDown) {
  // At 23:58:00 a target of 23:59:00 lies 60 seconds ahead, which the panel label shows as one
  // minute.
  clock.now = {2026, 3, 5, 23, 58, 0};
  EXPECT_FALSE(countdownLabel->isVisibleTo(&window));
  shutdownButton->click();
  ASSERT_TRUE(controller.shutdownWindow());
  // A fresh window fills its boxes from the present time, and the remaining-time label stays
  // hidden while nothing is pending.
  EXPECT_EQ(controller.shutdownWindow()->findChild<QLineEdit*>("ShutdownHourEdit")->text(), "23");
  EXPECT_FALSE(
      controller.shutdownWindow()->findChild<QLabel*>("ShutdownRemainLabel")->isVisibleTo(controller.shutdownWindow()));

  typeTime("23", "59", "0");
  click(controller.shutdownWindow(), "ShutdownSetButton");
  // Setting closes the setting window, which the test waits for rather than checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.shutdownWindow(); }));
  EXPECT_TRUE(countdownLabel->isVisibleTo(&window));
  EXPECT_EQ(countdownLabel->text(), QStringLiteral("1分后关机"));
  // While a shutdown is pending the main button shows its pending caption.
  EXPECT_EQ(shutdownButton->text(), QStringLiteral("定"));

  // Reopened while pending: the typed texts and a live remaining time.
  QTest::mousePress(countdownLabel, Qt::LeftButton);
  // Reopening shows the typed texts rather than the present time.
  ASSERT_TRUE(controller.shutdownWindow());
  auto* remain = controller.shutdownWindow()->findChild<QLabel*>("ShutdownRemainLabel");
  EXPECT_EQ(controller.shutdownWindow()->findChild<QLineEdit*>("ShutdownSecondEdit")->text(), "0");
  // Moving the wall clock 30 seconds is picked up by the window's own timer, hence the wait for
  // the label text.
  clock.now.second = 30;
  EXPECT_TRUE(QTest::qWaitFor([&] { return remain->text() == QStringLiteral("30秒后关机"); }));
  controller.shutdownWindow()->close();

  // Reaching the target opens the ten-second countdown and puts the button caption back, but
  // starts no process yet.
  clock.now = {2026, 3, 5, 23, 59, 0};
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.countdownWindow() != nullptr; }));
  EXPECT_EQ(shutdownButton->text(), QStringLiteral("关"));
  auto* label = controller.countdownWindow()->findChild<QLabel*>("CountdownLabel");
  EXPECT_EQ(label->text(), QStringLiteral("定时到10秒后关机"));
  EXPECT_TRUE(processes.started.empty());

  // Ten thousand steady milliseconds end the countdown: the main window is closed once and the
  // power-off command runs.
  clock.steady += 10'000;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !processes.started.empty(); }));
  EXPECT_EQ(mainWindowClosed, 1);
  EXPECT_THAT(processes.started, ElementsAre(Argv{"systemctl", "poweroff"}));
}

TEST_F(ShutdownFixture, RefusedBoxIsResetAndTheWindowStays) {
  shutdownButton->click();
  // Hour and minute are valid, so the seconds box is the one refused and reset to "0"; the window
  // stays open and nothing becomes pending.
  typeTime("7", "5", "60");
  click(controller.shutdownWindow(), "ShutdownSetButton");
  EXPECT_THAT(ui.messages(), ElementsAre("范围是0至59秒！"));
  ASSERT_TRUE(controller.shutdownWindow());
  EXPECT_EQ(controller.shutdownWindow()->findChild<QLineEdit*>("ShutdownSecondEdit")->text(), "0");
  EXPECT_FALSE(countdownLabel->isVisibleTo(&window));
}

TEST_F(ShutdownFixture, CancelInEitherWindowReturnsToIdle) {
  clock.now = {2026, 3, 5, 12, 0, 0};
  shutdownButton->click();
  // A target equal to the present time counts as reached today, not tomorrow.
  typeTime("12", "0", "0");  // reached at once: the final countdown opens
  click(controller.shutdownWindow(), "ShutdownSetButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.countdownWindow() != nullptr; }));
  // Cancelling the countdown hides the panel label.
  click(controller.countdownWindow(), "CountdownCancelButton");
  EXPECT_FALSE(countdownLabel->isVisibleTo(&window));

  shutdownButton->click();
  typeTime("13", "0", "0");
  click(controller.shutdownWindow(), "ShutdownSetButton");
  // Caption while pending; pressing the main button again reopens the setting window, whose cancel
  // returns to idle.
  EXPECT_EQ(shutdownButton->text(), QStringLiteral("定"));
  shutdownButton->click();
  click(controller.shutdownWindow(), "ShutdownCancelButton");
  EXPECT_EQ(shutdownButton->text(), QStringLiteral("关"));
  EXPECT_FALSE(countdownLabel->isVisibleTo(&window));
  // Neither cancel led to a shutdown.
  EXPECT_TRUE(processes.started.empty());
}

// Keys take the safe way: Enter sets the typed time (never cancels a pending shutdown), and
// Escape in the final countdown is 取消 with all it does.
TEST_F(ShutdownFixture, EnterSetsTheTypedTimeAndEscapeCancelsTheCountdown) {
  clock.now = {2026, 3, 5, 12, 0, 0};
  shutdownButton->click();
  typeTime("13", "0", "0");
  click(controller.shutdownWindow(), "ShutdownSetButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.shutdownWindow(); }));

  shutdownButton->click();  // pending: 取消定时 is first in the window, Enter still sets
  ShutdownWindow* dialog = controller.shutdownWindow();
  typeTime("12", "30", "0");
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    EXPECT_EQ(button->isDefault(), button->objectName() == "ShutdownSetButton") << button->objectName().toStdString();
  QTest::keyClick(dialog->findChild<QLineEdit*>("ShutdownMinuteEdit"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.shutdownWindow(); }));
  EXPECT_TRUE(countdownLabel->isVisibleTo(&window));
  // 12:00:00 to 12:30:00 is 30 minutes.
  EXPECT_EQ(countdownLabel->text(), QStringLiteral("30分后关机"));
  EXPECT_EQ(shutdownButton->text(), QStringLiteral("定"));

  clock.now = {2026, 3, 5, 12, 30, 0};
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.countdownWindow() != nullptr; }));
  // Escape in the countdown window cancels just as its cancel button does.
  QTest::keyClick(controller.countdownWindow(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.countdownWindow(); }));
  EXPECT_FALSE(countdownLabel->isVisibleTo(&window)) << "后关机 stays on the panel";
  EXPECT_EQ(shutdownButton->text(), QStringLiteral("关"));
  // Reopening at 12:31:07 must show the present time, not the cancelled target.
  clock.now = {2026, 3, 5, 12, 31, 7};
  shutdownButton->click();
  EXPECT_EQ(controller.shutdownWindow()->findChild<QLineEdit*>("ShutdownMinuteEdit")->text(), "31")
      << "the window shows the present time, not the cancelled one's";
  EXPECT_FALSE(
      controller.shutdownWindow()->findChild<QLabel*>("ShutdownRemainLabel")->isVisibleTo(controller.shutdownWindow()));
  // Twenty seconds of steady time and a short wait would have ended any countdown still running;
  // no shutdown and no close show none was.
  clock.steady += 20'000;
  QTest::qWait(50);
  EXPECT_TRUE(processes.started.empty());
  EXPECT_EQ(mainWindowClosed, 0);
}

TEST_F(ShutdownFixture, ShutDownNowClosesTheMainWindowFirst) {
  shutdownButton->click();
  click(controller.shutdownWindow(), "ShutdownNowButton");
  // Shutting down at once closes the main window once and starts the power-off command.
  EXPECT_EQ(mainWindowClosed, 1);
  EXPECT_THAT(processes.started, ElementsAre(Argv{"systemctl", "poweroff"}));
}

TEST_F(ActionsFixture, VolumeKeysChangeTheMixerAndChangesRaiseTheBalloon) {
  FakeHotkeys hotkeys;
  // A hotkey taken first gives the controller different ids, so handleHotkey must reject this one.
  const int other = hotkeys.registerHotkey(kModShift, 75);
  mixer.current = {32767, 32767};
  VolumeController controller(window, platform, &hotkeys);
  QSignalSpy balloons(&controller, &VolumeController::balloonShown);
  const std::array<int, 4> ids = controller.hotkeyIds();

  EXPECT_FALSE(controller.handleHotkey(other));
  EXPECT_TRUE(controller.handleHotkey(ids[0]));
  // From 32767 one step up adds 655 (a hundredth of 65535, truncated), giving 33422; the fourth id
  // mutes.
  EXPECT_EQ(mixer.current, (ChannelLevels{33422, 33422}));
  EXPECT_TRUE(controller.handleHotkey(ids[3]));
  EXPECT_TRUE(mixer.isMuted);

  // The fake mixer, like PulseAudio's, does not tell its own client of the change: the key
  // presses raise the balloon themselves.
  ASSERT_EQ(balloons.size(), 2);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The balloon is placed 50 pixels left of and 25 pixels above the bottom-right corner of the
  // primary screen.
  EXPECT_EQ(balloons[0][0].toPoint(), QPoint(screen.width() - 50, screen.height() - 25));
  EXPECT_EQ(balloons[0][1].toString(), QStringLiteral("当前音量：51%"));
  EXPECT_EQ(balloons[1][1].toString(), QStringLiteral("当前音量：静音！"));

  mixer.announce(MixerChange::Mute);
  // The mixer now reports the mute the key already made, so the state is unchanged and no balloon
  // shows.
  EXPECT_EQ(balloons.size(), 2) << "a mixer's echo of the key's change shows no second balloon";
  mixer.isMuted = false;
  mixer.announce(MixerChange::Mute);
  // Unmuting done outside the controller differs from what it set, so a balloon shows with the
  // stored level.
  ASSERT_EQ(balloons.size(), 3) << "a change made elsewhere shows the balloon";
  EXPECT_EQ(balloons[2][1].toString(), QStringLiteral("当前音量：51%"));
}

TEST_F(ActionsFixture, VolumeKeysAreTakenWhileAMixerIsAttachedAndGivenBackWhenItGoes) {
  FakeHotkeys hotkeys;
  mixer.isAttached = false;
  {
    VolumeController controller(window, platform, &hotkeys);
    // Built without a device, the controller takes no keys.
    EXPECT_TRUE(hotkeys.held().empty()) << "no sound device: the volume keys stay with the other programs";

    mixer.max = 87;
    mixer.current = {40, 40};
    mixer.setAttached(true);
    EXPECT_EQ(hotkeys.held().size(), 4u);
    EXPECT_TRUE(controller.handleHotkey(controller.hotkeyIds()[0]));
    // With range 87 the step is one unit, so 40 becomes 41.
    EXPECT_EQ(mixer.current, (ChannelLevels{41, 41})) << "levels and range of the device that came";

    mixer.setAttached(false);
    EXPECT_TRUE(hotkeys.held().empty());
    // When the device leaves, the keys are given back and every id slot returns to zero.
    EXPECT_EQ(controller.hotkeyIds(), (std::array<int, 4>{}));
  }
  // Destroying the controller removes its attachment handler from the mixer.
  EXPECT_FALSE(mixer.attachmentHandler);
  VolumeController withoutDevice(window, platform, &hotkeys);
  EXPECT_TRUE(hotkeys.held().empty());
  mixer.isAttached = true;
  VolumeController withDevice(window, platform, &hotkeys);
  // A controller built while a device is attached takes all four keys at once.
  EXPECT_EQ(hotkeys.held().size(), 4u);
}

TEST_F(ActionsFixture, AControllerThatIsGoneNoLongerHearsTheMixer) {
  { VolumeController controller(window, platform); }
  // The destroyed controller no longer leaves a change handler in the mixer, so the announce below
  // reaches nothing.
  EXPECT_FALSE(mixer.handler);
  mixer.announce(MixerChange::Volume);
}

TEST_F(ActionsFixture, WithoutAMixerTheVolumeKeysDoNothing) {
  FakeHotkeys hotkeys;
  platform.mixer = nullptr;
  VolumeController controller(window, platform, &hotkeys);
  QSignalSpy balloons(&controller, &VolumeController::balloonShown);
  EXPECT_TRUE(hotkeys.held().empty()) << "the volume keys stay with the other programs";
  // These are the ids the keys would have had; with no mixer none is registered, so each is
  // refused.
  for (int id : {33001, 33002, 33003, 33004}) EXPECT_FALSE(controller.handleHotkey(id));
  mixer.announce(MixerChange::Volume);
  EXPECT_THAT(mixer.levelWrites, IsEmpty());
  EXPECT_EQ(balloons.size(), 0);
}

}  // namespace
}  // namespace lz
