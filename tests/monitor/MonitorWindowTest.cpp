#include <gtest/gtest.h>
#include <unistd.h>

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "monitor/MonitorController.h"
#include "monitor/MonitorWindow.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/linux/LinuxSystemInfo.h"
#include "settings/StartupSettings.h"
#include "support/ProcessRunner.h"

namespace lz {
namespace {

const QRect kMainWindow(300, 50, 441, 454);
const QRect kAvatarFrame(0, 0, 52, 52);

class MonitorWindowTest : public ::testing::Test {
 protected:
  MonitorWindowTest() {
    system.procFiles["meminfo"] = "MemTotal: 1000 kB\nMemAvailable: 430 kB\n";  // 57 %
    system.procFiles["stat"] = "cpu  1 0 1 100 0 0 0 0\ncpu0 1 0 1 100 0 0 0 0\n";
    system.procFiles["net/dev"] = "eth0: 4096 1 0 0 0 0 0 0 4096 1 0 0 0 0 0 0\n";
    system.systemTime = 134'000'000'000'000'000;
    system.addresses = {"192.168.1.5", "10.0.0.7"};
    settings.transparencyLevel = 2;
    QCursor::setPos(700, 500);  // away from the strip
  }

  MonitorWindow* openStrip() {
    controller.followAvatarHover(true, kMainWindow, kAvatarFrame);
    MonitorWindow* window = controller.window();
    EXPECT_NE(window, nullptr);
    return window;
  }
  template <typename T>
  static T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  static QString labelText(QWidget* window, const char* name) { return child<QLabel>(window, name)->text(); }

  FakeSystemInfo system;
  LoadedSettings settings;
  MonitorController controller{settings, system};
};

TEST_F(MonitorWindowTest, OpensBesideTheMainWindowWithItsControlsAndFirstSample) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(controller.isOpen());
  EXPECT_EQ(window->size(), QSize(183, 52));
  EXPECT_EQ(window->pos(), QPoint(117, 80));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_NEAR(window->windowOpacity(), 195 / 255.0, 0.01);

  EXPECT_EQ(labelText(window, "MonitorIpCaption"), QStringLiteral("本机IP："));
  EXPECT_EQ(labelText(window, "MonitorIpLabel"), "10.0.0.7");
  EXPECT_EQ(labelText(window, "MemoryLabel"), QStringLiteral("内存\n30%"));
  EXPECT_EQ(labelText(window, "NetSpeedLabel"), "    10Kb/s\n    20Kb/s");
  EXPECT_EQ(child<QPushButton>(window, "MonitorCloseButton")->text(), QStringLiteral("×"));
  EXPECT_EQ(child<QLabel>(window, "MemoryBar")->geometry(), QRect(42, 47, 142, 5));
  EXPECT_EQ(child<CpuCanvas>(window, "CpuCanvas")->geometry(), QRect(0, 12, 42, 40));
  child<QLabel>(window, "MonitorBackground");
  child<QWidget>(window, "MonitorMouseHolder");
  EXPECT_EQ(child<QTimer>(window, "MonitorTimer")->interval(), 1000);
  EXPECT_EQ(child<QTimer>(window, "MonitorMouseTimer")->interval(), 10);
  QStringList items;
  for (QAction* action : child<QMenu>(window, "MonitorMenu")->actions()) items << action->text();
  EXPECT_EQ(items, QStringList({QStringLiteral("清理内存"), QStringLiteral("关闭")}));
  QLabel* tip = child<QLabel>(window, "MonitorTip");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 5000));
  EXPECT_EQ(tip->text(), QStringLiteral("双击清理内存"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return labelText(window, "MemoryLabel") == QStringLiteral("内存\n57%"); }, 5000));
  EXPECT_EQ(child<QLabel>(window, "MemoryBar")->width(), 74);
  EXPECT_EQ(labelText(window, "NetSpeedLabel"), "    0.0K/s\n    0.0K/s");
  EXPECT_EQ(child<CpuCanvas>(window, "CpuCanvas")->text(), "  CPU\n   100%");
}

TEST_F(MonitorWindowTest, DoubleClickOnTheMemoryFigureTrimsAndPlaysTheBarAnimation) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  QTest::mouseDClick(child<QLabel>(window, "MemoryLabel"), Qt::LeftButton);
  EXPECT_EQ(window->strip().period(), 2);
  EXPECT_EQ(child<QTimer>(window, "MonitorTimer")->interval(), 2);

  // Emptied, trimmed a second time, refilled to the 57 % load, back to sampling.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->strip().period() == 1000; }, 10000));
  EXPECT_EQ(child<QLabel>(window, "MemoryBar")->width(), 74);
  EXPECT_EQ(child<QTimer>(window, "MonitorTimer")->interval(), 1000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return system.pageOutCount == 2; }, 5000));
  // The balloon tells what the trim did (the fake's memory figures never change).
  QLabel* tip = child<QLabel>(window, "MonitorTip");
  EXPECT_TRUE(QTest::qWaitFor([&] { return tip->isVisible() && tip->text() == QStringLiteral("已释放 0 MB"); }, 5000))
      << tip->text().toStdString();
}

// The widest figure of each unit fits the 77-pixel label in the font the label really uses.
TEST_F(MonitorWindowTest, SpeedFiguresFitTheirLabelWhateverTheUnit) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  QLabel* speeds = child<QLabel>(window, "NetSpeedLabel");
  ASSERT_TRUE(QTest::qWaitFor([&] { return speeds->text() == "    0.0K/s\n    0.0K/s"; }, 5000));
  // 50 MB/s out and in: the figure that was cut off before ("51200.0Kb/").
  system.procFiles["net/dev"] = "eth0: 52432896 1 0 0 0 0 0 0 52432896 1 0 0 0 0 0 0\n";
  ASSERT_TRUE(QTest::qWaitFor([&] { return speeds->text() == "    50.0M/s\n    50.0M/s"; }, 5000))
      << speeds->text().toStdString();

  const QFontMetrics metrics(speeds->font());
  for (const char* widest : {"999.9K/s", "999.9M/s", "999.9G/s", "888.8M/s"}) {
    const QString line = QStringLiteral("    ") + widest;
    EXPECT_LE(metrics.horizontalAdvance(line), speeds->contentsRect().width()) << widest;
  }
  for (const QString& line : speeds->text().split('\n'))
    EXPECT_LE(metrics.horizontalAdvance(line), speeds->contentsRect().width()) << line.toStdString();
}

TEST_F(MonitorWindowTest, MenuCloseDestroysTheStripWithItsTimersAndItCanReopen) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  QPointer<QTimer> monitorTimer = child<QTimer>(window, "MonitorTimer");
  QPointer<QTimer> mouseTimer = child<QTimer>(window, "MonitorMouseTimer");
  QPointer<MonitorWindow> strip = window;

  QTest::mousePress(child<QLabel>(window, "NetSpeedLabel"), Qt::RightButton);
  auto* menu = child<QMenu>(window, "MonitorMenu");
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  menu->actions().at(1)->trigger();  // "关闭"

  EXPECT_FALSE(controller.isOpen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip.isNull(); }));
  EXPECT_TRUE(monitorTimer.isNull());
  EXPECT_TRUE(mouseTimer.isNull());

  window = openStrip();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(child<QPushButton>(window, "MonitorCloseButton"), Qt::LeftButton);
  EXPECT_FALSE(controller.isOpen());
}

TEST_F(MonitorWindowTest, LeavingTheAvatarClosesTheStripUnlessThePointerVisitedIt) {
  openStrip();
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_FALSE(controller.isOpen());

  // Not yet visited: the strip stays where it is, even at the screen's edge.
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  window->move(300, 0);
  QTest::qWait(100);
  EXPECT_EQ(window->y(), 0);
  EXPECT_FALSE(controller.keptOpen());

  // Visited, then left: it slides up until 2 pixels show, and comes back under the pointer.
  QCursor::setPos(350, 10);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.keptOpen(); }, 5000));
  QCursor::setPos(700, 500);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->y() == 2 - 52; }, 5000)) << window->y();
  QCursor::setPos(350, 1);  // onto the 2 pixels left showing
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->y() == 0; }, 5000));
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_TRUE(controller.isOpen());
}

// The panel's half-second check looks at the pointer itself: a pointer that has just reached
// the strip, before the strip's own watch ran, keeps it open; so does one on its way there.
TEST_F(MonitorWindowTest, TheKeepOpenDecisionDoesNotRaceTheStripsPointerWatch) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  const QRect strip = window->frameGeometry();  // 117,80 beside the avatar at 300,50

  QCursor::setPos(strip.center());  // no event is processed before the check
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_TRUE(controller.isOpen());
  EXPECT_TRUE(controller.keptOpen());
  controller.close();

  window = openStrip();
  ASSERT_NE(window, nullptr);
  QCursor::setPos(200, 60);  // above the strip, left of the avatar (300..352, 50..102): on the way
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_TRUE(controller.isOpen());
  EXPECT_FALSE(controller.keptOpen());
  QCursor::setPos(700, 500);
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_FALSE(controller.isOpen());
}

// The hint appears once the strip is up, clear of it, so the strip never hides it.
TEST_F(MonitorWindowTest, TheHintIsShownAfterTheStripAndOutsideIt) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  QLabel* tip = child<QLabel>(window, "MonitorTip");
  EXPECT_FALSE(tip->isVisible()) << "not before the strip is up";
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 5000));
  EXPECT_FALSE(tip->frameGeometry().intersects(window->frameGeometry()));
  EXPECT_EQ(tip->frameGeometry().bottom() + 3, window->frameGeometry().top());
  if (QGuiApplication::platformName() != "xcb") return;
  // On a real screen, the hint's own background is what shows there (around its text).
  const QRect area = tip->frameGeometry();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        int hint = 0;
        for (int y = 0; y < shot.height(); ++y)
          for (int x = 0; x < shot.width(); ++x) hint += shot.pixelColor(x, y) == QColor(255, 255, 225);
        return hint > shot.width() * shot.height() / 2;
      },
      5000));
}

std::string xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  return lz::testing::runCapture(arguments);
}
std::vector<std::string> at(QPoint point) {
  return {std::to_string(point.x()), std::to_string(point.y())};
}

// Where the X server has the window. Right after a window manager placed a new window, Qt's
// own idea of its position can be out of date; presses go where the window really is.
QPoint placeOnScreen(const QWidget& window) {
  const std::string shell = xdotool({"getwindowgeometry", "--shell", std::to_string(window.winId())});
  int x = 0, y = 0;
  if (const auto at = shell.find("X="); at != std::string::npos) std::sscanf(shell.c_str() + at, "X=%d", &x);
  if (const auto at = shell.find("Y="); at != std::string::npos) std::sscanf(shell.c_str() + at, "Y=%d", &y);
  return {x, y};
}

// Real pointer input: press on the speed figures, drag to 5 pixels from the left edge, let go.
TEST_F(MonitorWindowTest, DraggedByRealInputToAnEdgeItSnapsAndKeepsItsPlace) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "real pointer input needs an X server";
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const QPoint grab = placeOnScreen(*window) + QPoint(140, 30);
  const QPoint drop(5 + 140, 400 + 30);
  xdotool({"mousemove", at(grab)[0], at(grab)[1]});
  xdotool({"mousedown", "1"});
  for (int step = 1; step <= 4; ++step) {
    const QPoint through = grab + (drop - grab) * step / 4;
    xdotool({"mousemove", at(through)[0], at(through)[1]});
  }
  xdotool({"mouseup", "1"});

  ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(0, 400); }, 5000))
      << window->pos().x() << "," << window->pos().y();
  EXPECT_TRUE(controller.keptOpen());
  EXPECT_TRUE(controller.isOpen());

  // Closed and opened again from the avatar, it comes back where it was put.
  QPointer<MonitorWindow> closed = window;
  controller.close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 5000));
  xdotool({"mousemove", "700", "500"});
  window = openStrip();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->pos(), QPoint(0, 400));
  // Not visited since it opened: it stays in sight at the edge.
  QTest::qWait(200);
  EXPECT_EQ(window->pos(), QPoint(0, 400));
}

// A click on the close button stays a click, and a short press-and-release on the strip
// moves nothing.
TEST_F(MonitorWindowTest, ClicksStayClicks) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  const QPoint before = window->pos();
  QLabel* speeds = child<QLabel>(window, "NetSpeedLabel");
  QTest::mousePress(speeds, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(speeds, Qt::LeftButton, {}, QPoint(11, 10));
  EXPECT_EQ(window->pos(), before);
  QTest::mouseClick(child<QPushButton>(window, "MonitorCloseButton"), Qt::LeftButton);
  EXPECT_FALSE(controller.isOpen());
}

// The trim as a user without privileges: this process (and what it started) only, a measured
// figure, and the kernel's refusal of the child said plainly. Run as root, the test runs
// itself again as "nobody".
TEST(MonitorTrimAsUser, AnOrdinaryUserGetsAFigureAndTheKernelsRefusals) {
  if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "runs once, in the widget run";
  if (::getuid() == 0) {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    int code = -1;
    const std::string output = lz::testing::runCapture({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                        "--inh-caps=-all", self, "--gtest_filter=MonitorTrimAsUser.*"},
                                                       &code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return;
  }
  LinuxSystemInfo system;
  ASSERT_FALSE(system.mayPageOutOthers()) << "this run is meant to have no privilege";
  LoadedSettings settings;
  MonitorController controller(settings, system);
  lz::testing::Spawned tool = lz::testing::spawnProgram({"sleep", "30"}, {});  // a tool the program started
  ASSERT_GT(tool.pid, 0);
  controller.followAvatarHover(true, kMainWindow, kAvatarFrame);
  MonitorWindow* window = controller.window();
  ASSERT_NE(window, nullptr);
  QLabel* tip = window->findChild<QLabel*>("MonitorTip");
  ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, 5000));

  QTest::mouseDClick(window->findChild<QLabel*>("MemoryLabel"), Qt::LeftButton);
  const QRegularExpression result(QStringLiteral("^已释放 \\d+ MB，1 个进程被系统拒绝$"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return result.match(tip->text()).hasMatch() && tip->isVisible(); }, 60'000))
      << tip->text().toStdString();
  lz::testing::killProgram(tool);
}

}  // namespace
}  // namespace lz
