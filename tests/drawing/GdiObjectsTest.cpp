/*
 * Checks the drawing layer's bitmap, path, graphics, region, image and encoder-parameter calls
 * against fixed pixels, sizes and bytes, drawing into bitmaps in memory rather than onto a window.
 * Two helpers build a rotated bitmap and compare colours channel by channel. Each test creates its
 * own objects, and where a call must fail it reads gdiLastStatus right after that call. Where a
 * test reads back pixels it has drawn, it destroys the graphics context first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "drawing/GdiObjects.h"

namespace lz::gdi {
namespace {

// True when all four channels differ by at most tolerance; with the default of 1, an expected
// channel of 0x80 also matches 0x7F or 0x81.
bool near(Argb a, Argb b, int tolerance = 1) {
  return std::abs(qAlpha(a) - qAlpha(b)) <= tolerance && std::abs(qRed(a) - qRed(b)) <= tolerance &&
         std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Rotates an empty w × h bitmap by angle with no explicit size and returns the size that
// rotateInto chose for the target.
QSize rotatedSize(int w, int h, float angle) {
  GdiBitmap source, target;
  EXPECT_TRUE(source.createFromScan0(w, h));
  EXPECT_TRUE(source.rotateInto(angle, target));
  return {static_cast<int>(target.width()), static_cast<int>(target.height())};
}

TEST(GdiBitmapRotate, TargetIsTheSpanOfTheCornerPixelCentres) {
  // A 100 × 50 picture turned a quarter gives 49 × 99: each side is one less than the swapped
  // side, the distance between the outer pixel centres.
  EXPECT_EQ(rotatedSize(100, 50, 90), QSize(49, 99));
  // Unturned and half-turned, the sides are not swapped but are still one shorter: 99 × 49.
  EXPECT_EQ(rotatedSize(100, 50, 0), QSize(99, 49));
  EXPECT_EQ(rotatedSize(100, 50, 180), QSize(99, 49));
  EXPECT_EQ(rotatedSize(100, 50, 90.7f), QSize(49, 99));  // whole degrees for the size
}

TEST(GdiBitmapRotate, QuarterTurnWithExplicitSizeMovesEveryPixel) {
  // Four distinct pixels in a 2 × 1 ... 2 × 2 picture: turned clockwise, (x, y) lands on (h-1-y, x).
  GdiBitmap source, target;
  ASSERT_TRUE(source.createFromScan0(3, 2));
  const Argb colours[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.setPixel(x, y, colours[y][x]);
  // With an explicit 2 × 3 size the target is not derived from the corners, so every source pixel
  // has a place; nearest neighbour keeps the colours exact.
  ASSERT_TRUE(source.rotateInto(90, target, 0xFF000000, kInterpolationNearestNeighbor, QSize(2, 3)));
  ASSERT_EQ(target.width(), 2u);
  ASSERT_EQ(target.height(), 3u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.getPixel(1 - y, x), colours[y][x]) << x << "," << y;
  EXPECT_EQ(target.pixelFormat(), kPixelFormat32bppArgb);
  GdiBitmap empty;
  // A bitmap that was never created has nothing to rotate.
  EXPECT_FALSE(empty.rotateInto(90, target));
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);
}

TEST(GdiPathRoundRectangle, CornerPercentIsClampedAndCornerSizesTruncated) {
  // Expected x is the right edge, 101, minus half the corner width: 50% of 101 truncated to 50
  // gives 76; 0 and -7 both give 100.5, a width of 1; 100 and 500 both give the full 101, so 50.5.
  struct Case {
    int percent;
    double firstX;  // the first arc starts at the top of the upper right corner ellipse
  } cases[] = {{50, 51 + 25.0}, {0, 100 + 0.5}, {-7, 100.5}, {100, 0 + 50.5}, {500, 50.5}};
  for (const auto& c : cases) {
    GdiPath path;
    ASSERT_TRUE(path.createPath());
    ASSERT_TRUE(path.addRoundRectangle(0, 0, 101, 51, c.percent));
    const auto points = path.pathPoints();
    ASSERT_FALSE(points.empty());
    EXPECT_NEAR(points[0].x(), c.firstX, 1e-6) << c.percent;
    EXPECT_NEAR(points[0].y(), 0.0, 1e-6) << c.percent;
  }
  // Filled: the corners stay empty, the middle and the edge centres are covered.
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.createFromScan0(101, 51));
  GdiGraphics g;
  ASSERT_TRUE(g.imageGraphicsContext(bitmap));
  GdiPath path;
  path.createPath();
  path.addRoundRectangle(0, 0, 101, 51, 50);
  ASSERT_TRUE(g.fillPath(GdiGraphics::solid(0xFF0000FF), path));
  g.destroy();
  // Pixels (1, 1) and (99, 49) lie in the rounded-off corners, outside the fill.
  EXPECT_EQ(bitmap.getPixel(1, 1), 0u);
  EXPECT_EQ(bitmap.getPixel(99, 49), 0u);
  EXPECT_EQ(bitmap.getPixel(50, 25), 0xFF0000FFu);
  EXPECT_EQ(bitmap.getPixel(50, 1), 0xFF0000FFu);
  EXPECT_EQ(bitmap.getPixel(1, 25), 0xFF0000FFu);
}

TEST(GdiGraphicsOpacity, HalfOpacityBlendsHalfWay) {
  GdiBitmap red;
  ASSERT_TRUE(red.createFromScan0(4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red.setPixel(x, y, 0xFFFF0000);
  // The red square is drawn over white at three opacities: half gives red 0xFF with green and blue
  // half way at 0x80, zero leaves white, and one gives pure red.
  for (auto [opacity, expected] :
       {std::pair{0.5f, Argb{0xFFFF8080}}, {0.0f, Argb{0xFFFFFFFF}}, {1.0f, Argb{0xFFFF0000}}}) {
    GdiBitmap canvas;
    ASSERT_TRUE(canvas.createFromScan0(8, 8));
    GdiGraphics g;
    ASSERT_TRUE(g.imageGraphicsContext(canvas));
    ASSERT_TRUE(g.graphicsClear(0xFFFFFFFF));
    // The destination covers 2 to 6 on the 8 × 8 canvas, so (3, 3) is inside it, while (0, 0) lies
    // outside and must stay white.
    ASSERT_TRUE(g.drawImageWithOpacity(red, QRectF(2, 2, 4, 4), QRectF(0, 0, 4, 4), opacity));
    g.destroy();
    EXPECT_TRUE(near(canvas.getPixel(3, 3), expected)) << opacity << " " << std::hex << canvas.getPixel(3, 3);
    EXPECT_EQ(canvas.getPixel(0, 0), 0xFFFFFFFFu);
  }
}

TEST(GdiGraphicsText, CharacterRangesNeedAPositiveMatchingCount) {
  GdiBitmap canvas;
  ASSERT_TRUE(canvas.createFromScan0(200, 40));
  GdiGraphics g;
  ASSERT_TRUE(g.imageGraphicsContext(canvas));
  QFont font;
  font.setPixelSize(16);
  std::vector<std::unique_ptr<GdiRegion>> regions;
  // An empty range list with count 0, and a count of -1 against a single range, both fail with
  // invalid parameter and leave regions untouched.
  EXPECT_FALSE(g.measureCharacterRanges("abc", font, QRectF(0, 0, 200, 40), {}, 0, regions));
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);
  EXPECT_FALSE(g.measureCharacterRanges("abc", font, QRectF(0, 0, 200, 40), {{0, 1}}, -1, regions));
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);
  EXPECT_TRUE(regions.empty());

  // Two ranges with a matching count of 2, laid out in a rectangle whose left edge is 10; that
  // edge is where the first region must begin.
  ASSERT_TRUE(g.measureCharacterRanges("abcdef", font, QRectF(10, 5, 200, 40), {{0, 2}, {2, 4}}, 2, regions));
  ASSERT_EQ(regions.size(), 2u);
  const QRectF first = regions[0]->regionBounds();
  const QRectF second = regions[1]->regionBounds();
  EXPECT_NEAR(first.left(), 10, 0.01);
  EXPECT_GT(first.width(), 0);
  EXPECT_NEAR(second.left(), first.right(), 0.01);  // the second range starts where the first ends
}

TEST(GdiImageEncoding, ParameterListInTheLayersLayoutAndBothSaveForms) {
  GdiBitmap bitmap;
  ASSERT_TRUE(bitmap.createFromScan0(64, 48));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) bitmap.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));

  // For JPEG the list holds one quality parameter, whose range values are two four-byte
  // little-endian numbers, 0 and 100.
  const auto list = bitmap.encoderParameterList(kJpegEncoderGuid);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].category, kEncoderQualityGuid);
  EXPECT_EQ(list[0].type, kValueTypeLongRange);
  EXPECT_EQ(list[0].values, (std::vector<std::uint8_t>{0, 0, 0, 0, 100, 0, 0, 0}));
  // PNG has no parameters: the list is empty, yet the status is still ok.
  EXPECT_TRUE(bitmap.encoderParameterList(kPngEncoderGuid).empty());
  EXPECT_EQ(gdiLastStatus(), kGdiOk);
  bitmap.encoderParameterList("{00000000-0000-0000-0000-000000000000}");
  EXPECT_NE(gdiLastStatus(), kGdiOk);

  // count, GUID (first groups little endian), number of values, type, offset of the values
  const auto block = serializeEncoderParameters({qualityParameter(75)});
  // The block holds a 4-byte count, one 28-byte entry and then the 4-byte value; the entry keeps
  // its number of values at byte 20, its type at 24 and the offset of the values at 28, which is
  // 32 (4 + 28), and byte 32 holds 75.
  ASSERT_EQ(block.size(), 4u + 28u + 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 12),
            (std::vector<std::uint8_t>{1, 0, 0, 0, 0xB5, 0xE4, 0x5B, 0x1D, 0x4A, 0xFA, 0x2D, 0x45}));
  EXPECT_EQ(block[20], 1);
  EXPECT_EQ(block[24], kValueTypeLong);
  EXPECT_EQ(block[28], 32);
  EXPECT_EQ(block[32], 75);
  EXPECT_EQ(parseEncoderParameters(block)->front(), qualityParameter(75));
  // With one byte fewer, the value at offset 32 no longer fits in the block, so parsing fails.
  EXPECT_FALSE(parseEncoderParameters(std::vector<std::uint8_t>(block.begin(), block.end() - 1)));

  const auto good = bitmap.saveImageToStream(kJpegFormatGuid, {qualityParameter(95)});
  const auto poor = bitmap.saveImageToStream(kJpegFormatGuid, {qualityParameter(5)});
  ASSERT_GT(good.size(), 2u);
  // Quality 5 must compress to fewer bytes than quality 95.
  EXPECT_LT(poor.size(), good.size());

  QTemporaryDir dir;
  GdiImage jpeg;
  ASSERT_TRUE(jpeg.loadFromStream(good));
  EXPECT_EQ(jpeg.rawFormat(), kJpegFormatGuid);
  // Non-ASCII file names exercise both the narrow and the UTF-16 save overloads; head reads each
  // file back through QFile.
  const std::string narrow = (dir.path() + "/窄.img").toStdString();
  const QString wideName = dir.path() + "/宽.img";
  ASSERT_TRUE(jpeg.saveImageToFile(narrow));                     // no format: the raw format, JPEG
  ASSERT_TRUE(jpeg.saveImageToFile(wideName.toStdU16String()));  // no format: BMP
  auto head = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
  };
  // The first two bytes show the written format: 0xFF 0xD8 starts a JPEG file and "BM" starts a
  // BMP file.
  EXPECT_EQ(head(QString::fromStdString(narrow)), QByteArray("\xFF\xD8"));
  EXPECT_EQ(head(wideName), QByteArray("BM"));
  EXPECT_FALSE(jpeg.saveImageToFile(narrow, "{b96b3caf-0728-11d3-9d7b-0000f81ef32e}"));
}

TEST(GdiImageFrames, AnimatedGifHasTimeFrames) {
  // Two 1 × 1 frames.
  const std::vector<std::uint8_t> gif = {'G',  'I',  'F',  '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,    0,    0, 0,
                                         0xFF, 0xFF, 0xFF,                                                     //
                                         0x2C, 0,    0,    0,   0,   1,   0, 1, 0, 0, 2,    2, 0x44, 0x01, 0,  //
                                         0x2C, 0,    0,    0,   0,   1,   0, 1, 0, 0, 2,    2, 0x44, 0x01, 0, 0x3B};
  GdiImage image;
  ASSERT_TRUE(image.loadFromStream(gif));
  EXPECT_EQ(image.rawFormat(), kGifFormatGuid);
  EXPECT_EQ(image.frameDimensionsList(), std::vector<std::string>{kFrameDimensionTimeGuid});
  // The GIF has two frames along the time dimension; asking for the page dimension, which it
  // lacks, gives 0 and invalid parameter.
  EXPECT_EQ(image.frameCount(kFrameDimensionTimeGuid), 2u);
  EXPECT_EQ(image.frameCount(kFrameDimensionPageGuid), 0u);
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);
  EXPECT_TRUE(image.selectActiveFrame(kFrameDimensionTimeGuid, 1));
  // Frame indices start at 0, so 2 is one past the last of the two frames.
  EXPECT_FALSE(image.selectActiveFrame(kFrameDimensionTimeGuid, 2));
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);

  GdiBitmap made;
  made.createFromScan0(2, 2);
  // A bitmap made in memory has a single page frame instead.
  EXPECT_EQ(made.frameDimensionsList(), std::vector<std::string>{kFrameDimensionPageGuid});
  EXPECT_EQ(made.frameCount(kFrameDimensionPageGuid), 1u);
}

TEST(GdiRegionAndStatus, RegionsCombineAndWindowBoundCallsAreNotImplemented) {
  GdiRegion region;
  ASSERT_TRUE(region.createRegion());
  // A new region starts infinite, so intersecting it with a rectangle gives exactly that
  // rectangle.
  EXPECT_TRUE(region.isInfiniteRegion());
  ASSERT_TRUE(region.combineRegionRect(QRectF(10, 10, 20, 20), CombineMode::Intersect));
  EXPECT_FALSE(region.isInfiniteRegion());
  EXPECT_EQ(region.regionBounds(), QRectF(10, 10, 20, 20));
  EXPECT_TRUE(region.isVisibleRegionPoint(QPointF(15, 15)));
  // Excluding a rectangle that covers the whole region leaves it empty.
  ASSERT_TRUE(region.combineRegionRect(QRectF(0, 0, 100, 100), CombineMode::Exclude));
  EXPECT_TRUE(region.isEmptyRegion());
  // No window-system region handle is produced: the call returns 0 and sets not implemented, as
  // createFromHwnd and createFromHicon do further down.
  EXPECT_EQ(region.regionHrgn(), 0u);
  EXPECT_EQ(gdiLastStatus(), kGdiNotImplemented);

  GdiGraphics g;
  EXPECT_FALSE(g.createFromHwnd(1));
  EXPECT_EQ(gdiLastStatus(), kGdiNotImplemented);
  EXPECT_FALSE(g.graphicsClear(0));  // nothing to draw on
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);
  GdiBitmap bitmap;
  EXPECT_FALSE(bitmap.createFromHicon(1));
  EXPECT_EQ(gdiLastStatus(), kGdiNotImplemented);
  // A second destroy on an already empty object changes nothing, and the handle stays null.
  bitmap.destroy();
  bitmap.destroy();
  EXPECT_EQ(bitmap.handle(), nullptr);
}

}  // namespace
}  // namespace lz::gdi
