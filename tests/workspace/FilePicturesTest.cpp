#include "workspace/FilePictures.h"

#include "WorkspaceFixture.h"
#include "drawing/PngCodec.h"

namespace lz {
namespace {

TEST(IconToPicture, AlphaFromWhatShowsThroughWhite) {
  RgbaImage icon(4, 1);
  icon.set(0, 0, argb(255, 200, 30, 40));  // opaque colour
  icon.set(1, 0, argb(0, 0, 0, 0));        // nothing: white shows through
  icon.set(2, 0, argb(128, 0, 0, 0));      // soft black shadow: grey over white
  icon.set(3, 0, argb(128, 200, 0, 0));    // half-transparent red edge
  const auto picture = decodePng(iconToPicture(icon));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 4);
  EXPECT_EQ(picture->at(0, 0), argb(255, 200, 30, 40));
  EXPECT_EQ(alphaOf(picture->at(1, 0)), 0u);
  // The shadow shows as grey 127 over white: alpha and grey level are both 255 - 127.
  EXPECT_EQ(picture->at(2, 0), argb(128, 128, 128, 128));
  // Over white the edge is (227, 127, 127); it keeps that colour with alpha 255 - 160.
  EXPECT_EQ(picture->at(3, 0), argb(95, 227, 127, 127));

  const auto opaque = decodePng(iconToPicture(RgbaImage(32, 32, argb(255, 9, 9, 9))));
  ASSERT_TRUE(opaque);
  for (auto c : opaque->pixels) EXPECT_EQ(alphaOf(c), 255u);
  EXPECT_TRUE(iconToPicture(RgbaImage()).empty());
}

TEST(FilePictures, FallbacksAndCache) {
  FakeFileIcons icons;
  icons.typeIcons[".docx"] = RgbaImage(32, 32, argb(255, 0, 0, 255));
  FilePictures pictures(icons);
  EXPECT_EQ(pictures.fileTypePicture(".xyz"), pictures.documentPicture());
  EXPECT_EQ(pictures.fileTypePicture(".exe"), pictures.programPicture());
  EXPECT_EQ(pictures.fileTypePicture(""), pictures.documentPicture());
  const Picture docx = pictures.fileTypePicture(".docx");
  EXPECT_EQ(decodePng(*docx)->at(0, 0), argb(255, 0, 0, 255));
  const int lookups = icons.typeLookups;
  EXPECT_EQ(pictures.fileTypePicture(".docx"), docx);
  EXPECT_EQ(icons.typeLookups, lookups);
  EXPECT_EQ(pictures.extensionPicture(".xyz"), pictures.documentPicture());
  for (const Picture& p : {pictures.folderPicture(), pictures.programPicture(), pictures.documentPicture()}) {
    const auto image = decodePng(*p);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
  }
}

}  // namespace
}  // namespace lz
