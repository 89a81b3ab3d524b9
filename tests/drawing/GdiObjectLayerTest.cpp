/*
 * Exercises the bitmap, graphics and memory-stream calls of the drawing layer, checking each
 * result together with the status that gdiLastStatus reports right after it.
 */
#include <gtest/gtest.h>

#include "drawing/GdiObjectLayer.h"
#include "drawing/PngCodec.h"

namespace lz {
namespace {

TEST(GdiBitmap, PixelsAndPngEncoding) {
  GdiBitmap bitmap;
  // A default RgbaImage is empty, so creation fails and the status becomes invalid parameter.
  EXPECT_FALSE(bitmap.createFromIcon(RgbaImage()));
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);
  ASSERT_TRUE(bitmap.createFromIcon(RgbaImage(32, 32, argb(255, 1, 2, 3))));
  EXPECT_EQ(bitmap.width(), 32u);
  EXPECT_EQ(bitmap.height(), 32u);
  EXPECT_TRUE(bitmap.setPixel(3, 4, argb(10, 20, 30, 40)));
  EXPECT_EQ(bitmap.getPixel(3, 4), argb(10, 20, 30, 40));
  EXPECT_EQ(gdiLastStatus(), kGdiOk);
  // Coordinates are checked against the 32 × 32 size: x 32 is one past the last column and -1 is
  // before the first, and an out-of-range read returns 0.
  EXPECT_FALSE(bitmap.setPixel(32, 0, 0));
  EXPECT_EQ(bitmap.getPixel(-1, 0), 0u);
  EXPECT_EQ(gdiLastStatus(), kGdiInvalidParameter);

  const auto png = bitmap.saveToMemory(kPngFormatGuid);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  // Decoding the encoded bytes gives back the same ARGB value, alpha 10 included.
  EXPECT_EQ(decodePng(png)->at(3, 4), argb(10, 20, 30, 40));
  // The encoder lookup compares the format text exactly.
  EXPECT_TRUE(bitmap.saveToMemory("{b96b3caf-0728-11d3-9d7b-0000f81ef32e}").empty());
  EXPECT_EQ(gdiEncoderForFormat(kPngFormatGuid), kPngEncoderGuid);

  bitmap.destroy();
  bitmap.destroy();  // an empty object: nothing happens
  EXPECT_EQ(bitmap.handle(), nullptr);
  EXPECT_TRUE(bitmap.saveToMemory(kPngFormatGuid).empty());
}

TEST(GdiGraphics, ClearAndDrawIcon) {
  GdiDeviceContext dc(2, 1);
  GdiGraphics graphics;
  EXPECT_FALSE(graphics.clear(0));
  ASSERT_TRUE(graphics.createFromHdc(dc));
  EXPECT_TRUE(graphics.clear(0xFFFFFFFF));
  RgbaImage icon(2, 1);
  icon.set(0, 0, argb(255, 10, 20, 30));
  icon.set(1, 0, argb(0, 10, 20, 30));
  // The opaque left pixel replaces the white, while the fully transparent right one leaves it as
  // it was.
  drawIconOver(dc, icon);
  EXPECT_EQ(dc.at(0, 0), argb(255, 10, 20, 30));
  EXPECT_EQ(dc.at(1, 0), 0xFFFFFFFFu);
}

TEST(GdiMemoryStream, BytesInAndOut) {
  GdiMemoryStream stream;
  const std::uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(stream.createFromBytes(bytes, 5));
  EXPECT_EQ(stream.readAll(), (std::vector<std::uint8_t>{1, 2, 3, 0, 0}));
  GdiMemoryStream other;
  other.attach(stream);
  // attach takes over the other stream's bytes, leaving the source with size 0.
  EXPECT_EQ(stream.size(), 0u);
  EXPECT_EQ(other.size(), 5u);
  other.release();
  EXPECT_TRUE(other.readAll().empty());
  EXPECT_FALSE(decodePng(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3}));
}

}  // namespace
}  // namespace lz
