#include "WorkspaceFixture.h"
#include "drawing/PngCodec.h"
#include "workspace/FilePictures.h"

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

TEST(FilePictures, ProgramIconsFromTheirLauncherTheThemeOrTheGenericPicture) {
  TempDir dir;
  const std::string apps = dir.dir("applications");
  dir.file("applications/gimp.desktop", "[Desktop Entry]\nType=Application\nExec=gimp-2.10 %U\nIcon=gimp\n");
  dir.file("bin/gimp-2.10", "ELF", true);
  std::filesystem::create_symlink("gimp-2.10", dir.path / "bin/gimp");
  const RgbaImage gimp(32, 32, argb(255, 200, 0, 0));
  const RgbaImage htop(32, 32, argb(255, 0, 200, 0));
  const RgbaImage generic(32, 32, argb(255, 0, 0, 200));

  FakeFileIcons icons;
  icons.namedIcons["gimp"] = gimp;
  icons.namedIcons["htop"] = htop;
  FilePictures pictures(icons);
  pictures.setApplicationFolders({apps});
  struct Case {
    std::string path;
    bool withGenericIcon;
    std::optional<std::uint32_t> colour;  // nullopt: the drawn program picture; 0: no picture
  };
  const Case cases[] = {
      {(dir.path / "bin/gimp").string(), true, gimp.at(0, 0)},  // the launcher whose Exec starts it
      {dir.path.string() + "/bin/gimp-2.10", true, gimp.at(0, 0)},
      {dir.file("bin/htop", "ELF", true), true, htop.at(0, 0)},  // the theme's icon of its name
      {dir.file("bin/tool", "ELF", true), true, generic.at(0, 0)},
      {dir.path.string() + "/bin/tool", false, std::nullopt},  // no theme icon at all: the drawn one
      {dir.file("notes.txt"), true, 0u},                       // a document has no program picture
  };
  for (const auto& c : cases) {
    icons.program = c.withGenericIcon ? std::optional<RgbaImage>(generic) : std::nullopt;
    const std::vector<std::uint8_t> bytes = pictures.toolIconBytes(c.path);
    if (c.colour == 0u) {
      EXPECT_TRUE(bytes.empty()) << c.path;
    } else if (!c.colour) {
      EXPECT_EQ(bytes, *pictures.programPicture()) << c.path;
    } else {
      ASSERT_TRUE(decodePng(bytes)) << c.path;
      EXPECT_EQ(decodePng(bytes)->at(0, 0), *c.colour) << c.path;
    }
  }
}

}  // namespace
}  // namespace lz
