/*
 * Drives RegionSelector through its overlay with synthetic mouse and key events and reads the
 * outcome from signal spies. start freezes a picture at a global origin, and the overlay covers
 * that area. selected or saveRequested carries the cropped image and its global rectangle, while
 * cancelled reports an abandoned run. One selector serves a whole test and can be started again
 * once a run ends.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "common/RegionSelector.h"

namespace lz::tools {
namespace {

// A desktop picture where every pixel tells where it is, so a wrong crop shows.
QImage positionalPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // Red and green are x and y modulo 256, and blue packs the multiples of 256. For example, pixel
  // (300, 10) is (44, 10, 16), so no two pixels share a colour within 4096 × 4096.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
  return image;
}

class RegionSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override { selector.setTitle(QStringLiteral("选区")); }

  QWidget* startOver(const QImage& picture, QPoint origin = {}, const QVector<QRect>& screens = {}) {
    EXPECT_TRUE(selector.start(picture, origin, screens));
    return selector.overlay();
  }
  // Press, a midway move and release, so the overlay sees a drag rather than a click.
  static void drag(QWidget* overlay, QPoint from, QPoint to) {
    QTest::mouseMove(overlay, from);
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, (from + to) / 2);
    QTest::mouseMove(overlay, to);
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
  }

  RegionSelector selector;
  // Declared after the selector, so the selector already exists when the spies connect to its
  // signals.
  QSignalSpy selected{&selector, &RegionSelector::selected};
  QSignalSpy saved{&selector, &RegionSelector::saveRequested};
  QSignalSpy cancelled{&selector, &RegionSelector::cancelled};
};

TEST_F(RegionSelectorTest, DraggedRegionIsCutFromTheFrozenPictureInGlobalCoordinates) {
  const QImage picture = positionalPicture(300, 200);
  QWidget* overlay = startOver(picture, QPoint(40, 30));
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry(), QRect(40, 30, 300, 200));

  // Dragged up and to the left: the direction does not matter.
  drag(overlay, QPoint(210, 120), QPoint(10, 20));
  QTest::keyClick(overlay, Qt::Key_Return);

  ASSERT_EQ(selected.count(), 1);
  const auto image = selected.at(0).at(0).value<QImage>();
  const auto rect = selected.at(0).at(1).value<QRect>();
  // The drag normalises to 200 × 100 at (10, 20) in the overlay; adding the origin (40, 30) gives
  // (50, 50). The image is cut from the same local spot.
  EXPECT_EQ(rect, QRect(50, 50, 200, 100));
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), picture.copy(10, 20, 200, 100));
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_FALSE(selector.isActive());
}

TEST_F(RegionSelectorTest, ADenserPictureOfAScaledScreenIsCutAtItsOwnPixels) {
  // A 200 % screen: 300 × 200 logical pixels frozen as 600 × 400 device pixels.
  QImage picture = positionalPicture(600, 400);
  picture.setDevicePixelRatio(2.0);
  QWidget* overlay = startOver(picture, QPoint(40, 30));
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->geometry(), QRect(40, 30, 300, 200));

  drag(overlay, QPoint(10, 20), QPoint(160, 95));
  QTest::keyClick(overlay, Qt::Key_Return);
  ASSERT_EQ(selected.count(), 1);
  const auto image = selected.at(0).at(0).value<QImage>();
  EXPECT_EQ(selected.at(0).at(1).value<QRect>(), QRect(50, 50, 150, 75));
  EXPECT_EQ(image.size(), QSize(300, 150));
  EXPECT_EQ(image.devicePixelRatio(), 2.0);
  // The logical crop of 150 × 75 at (10, 20) doubles to 300 × 150 device pixels at (20, 40), and
  // the result keeps the ratio 2.
  QImage expected = picture.copy(20, 40, 300, 150);
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(RegionSelectorTest, ArrowsNudgeShiftArrowsResizeAndNothingLeavesThePicture) {
  QWidget* overlay = startOver(positionalPicture(300, 200));
  drag(overlay, QPoint(10, 10), QPoint(60, 40));  // 50 × 30 at (10, 10)
  QTest::keyClick(overlay, Qt::Key_Right);
  QTest::keyClick(overlay, Qt::Key_Right);
  QTest::keyClick(overlay, Qt::Key_Up);
  QTest::keyClick(overlay, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(overlay, Qt::Key_Left, Qt::ShiftModifier);
  // Dragging the region far past the bottom-right corner stops it at the edge.
  drag(overlay, QPoint(30, 20), QPoint(900, 900));
  QTest::keyClick(overlay, Qt::Key_Enter);

  ASSERT_EQ(selected.count(), 1);
  // Two Rights and an Up move the region to (12, 9), Shift+Down makes it 31 high and Shift+Left
  // makes it 49 wide. The drag starting inside the region moves it, and clamping stops it at 300 −
  // 49 = 251 and 200 − 31 = 169.
  EXPECT_EQ(selected.at(0).at(1).value<QRect>(), QRect(251, 169, 49, 31));
  EXPECT_EQ(selected.at(0).at(0).value<QImage>().size(), QSize(49, 31));
}

TEST_F(RegionSelectorTest, AcceptingWithoutARegionTakesTheScreenUnderThePointer) {
  // Two monitors side by side; the pointer rests on the second one.
  const QVector<QRect> screens{QRect(0, 0, 200, 150), QRect(200, 0, 100, 150)};
  QWidget* overlay = startOver(positionalPicture(300, 150), QPoint(), screens);
  QTest::mouseMove(overlay, QPoint(250, 40));
  // With no region drawn, the double-click takes the whole rectangle of the screen holding the
  // pointer.
  QTest::mouseDClick(overlay, Qt::LeftButton, {}, QPoint(250, 40));

  ASSERT_EQ(selected.count(), 1);
  EXPECT_EQ(selected.at(0).at(1).value<QRect>(), QRect(200, 0, 100, 150));
}

TEST_F(RegionSelectorTest, EscapeAndRightClickCancelAndCtrlSOnlySavesWhenAllowed) {
  QWidget* overlay = startOver(positionalPicture(100, 100));
  drag(overlay, QPoint(5, 5), QPoint(50, 50));
  QTest::keyClick(overlay, Qt::Key_S, Qt::ControlModifier);  // saving is off
  EXPECT_TRUE(selector.isActive());
  QTest::keyClick(overlay, Qt::Key_Escape);
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_FALSE(selector.isActive());

  overlay = startOver(positionalPicture(100, 100));
  QTest::mouseClick(overlay, Qt::RightButton, {}, QPoint(20, 20));
  EXPECT_EQ(cancelled.count(), 2);

  // Set before start, so this run allows saving: Ctrl+S emits saveRequested with the region, and
  // selected stays silent.
  selector.setSaveEnabled(true);
  overlay = startOver(positionalPicture(100, 100));
  drag(overlay, QPoint(5, 5), QPoint(25, 15));
  QTest::keyClick(overlay, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.at(0).at(1).value<QRect>(), QRect(5, 5, 20, 10));
  EXPECT_EQ(selected.count(), 0);
}

TEST_F(RegionSelectorTest, ASecondStartWhileOneRunsIsRefused) {
  startOver(positionalPicture(50, 50));
  // Refused while the first overlay is still up. cancel ends that run with one cancelled signal,
  // after which start succeeds again.
  EXPECT_FALSE(selector.start(positionalPicture(50, 50), QPoint()));
  selector.cancel();
  EXPECT_EQ(cancelled.count(), 1);
  EXPECT_TRUE(selector.start(positionalPicture(50, 50), QPoint()));
}

}  // namespace
}  // namespace lz::tools
