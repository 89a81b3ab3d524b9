// The platform edge on a 200 % screen (QT_SCALE_FACTOR=2 on the offscreen platform): device
// pixels of the X server to logical ones, and pictures that keep their size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "drawing/QtImageConvert.h"
#include "platform/linux/LinuxFileIcons.h"
#include "platform/linux/ScreenPixels.h"

namespace lz {
namespace {

TEST(ScreenPixels, DevicePointsLandOnTheLogicalPixelThatCoversThem) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
  const QRect logical = QGuiApplication::primaryScreen()->geometry();
  struct Case {
    QPoint device, expected;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{201, 101}, {100, 50}},
      {{200, 100}, {100, 50}},
      {{logical.width() * 2 - 1, logical.height() * 2 - 1}, {logical.width() - 1, logical.height() - 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(logicalFromDevice(c.device), c.expected) << c.device.x() << "," << c.device.y();
}

TEST(ScreenPixels, RectanglesScaleEdgeByEdge) {
  struct Case {
    QRect logical;
    qreal ratio;
    QRect device;
  };
  const Case cases[] = {
      {{10, 20, 300, 150}, 2.0, {20, 40, 600, 300}},
      {{0, 0, 5, 5}, 1.0, {0, 0, 5, 5}},
      // Neighbours at 150 %: the first ends where the second begins.
      {{0, 0, 3, 1}, 1.5, {0, 0, 5, 2}},
      {{3, 0, 3, 1}, 1.5, {5, 0, 4, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(devicePixelsOf(c.logical, c.ratio), c.device);
}

// Pixel rows and columns that hold ink (alpha above half).
QRect inkOf(const RgbaImage& picture) {
  QRect ink;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (alphaOf(picture.at(x, y)) > 128) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST(LinuxFileIcons, ThemeIconsFillTheirPictureOnAScaledScreen) {
  LinuxFileIcons icons;
  const std::optional<RgbaImage> text = icons.typeIcon(".txt");
  if (!text) GTEST_SKIP() << "no icon theme installed";
  ASSERT_EQ(text->width, 32);
  // Drawn at half its size, it would fit into 16 × 16 pixels.
  EXPECT_GT(inkOf(*text).width(), 20);
  EXPECT_GT(inkOf(*text).height(), 20);
}

}  // namespace
}  // namespace lz

int main(int argc, char** argv) {
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
