#include <gtest/gtest.h>

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/AppState.h"
#include "monitor/MonitorController.h"
#include "monitor/MonitorWindow.h"
#include "platform/fake/FakeSystemInfo.h"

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
    app.transparencyLevel = 2;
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
  AppState app;
  MonitorController controller{app, system};
};

TEST_F(MonitorWindowTest, OpensBesideTheMainWindowWithItsControlsAndFirstSample) {
  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(app.monitorWindowOpen);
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
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->text(), QStringLiteral("双击清理内存"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return labelText(window, "MemoryLabel") == QStringLiteral("内存\n57%"); }, 5000));
  EXPECT_EQ(child<QLabel>(window, "MemoryBar")->width(), 74);
  EXPECT_EQ(labelText(window, "NetSpeedLabel"), "    0.0Kb/s\n    0.0Kb/s");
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

  EXPECT_FALSE(app.monitorWindowOpen);
  EXPECT_FALSE(controller.isOpen());
  ASSERT_TRUE(QTest::qWaitFor([&] { return strip.isNull(); }));
  EXPECT_TRUE(monitorTimer.isNull());
  EXPECT_TRUE(mouseTimer.isNull());

  window = openStrip();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(child<QPushButton>(window, "MonitorCloseButton"), Qt::LeftButton);
  EXPECT_FALSE(app.monitorWindowOpen);
}

TEST_F(MonitorWindowTest, LeavingTheAvatarClosesTheStripUnlessThePointerVisitedIt) {
  openStrip();
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_FALSE(app.monitorWindowOpen);

  MonitorWindow* window = openStrip();
  ASSERT_NE(window, nullptr);
  window->move(300, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->y() == 2 - 52; }, 5000)) << window->y();
  EXPECT_FALSE(app.monitorKeepOpen);

  QCursor::setPos(350, 1);  // onto the 2 pixels left showing
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->y() == 0; }, 5000));
  EXPECT_TRUE(app.monitorKeepOpen);
  controller.followAvatarHover(false, kMainWindow, kAvatarFrame);
  EXPECT_TRUE(controller.isOpen());
}

}  // namespace
}  // namespace lz
