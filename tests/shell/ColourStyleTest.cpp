/*
 * Checks that colourStyle maps a style number to its background, menu scheme, skin theme, header
 * height and tab pictures, and that a transparency step maps to a window alpha.
 */
#include <gtest/gtest.h>

#include "shell/ColourStyle.h"

namespace lz {
namespace {

TEST(ColourStyle, TableOfStyles) {
  struct Case {
    int style;
    Rgb background;
    int menu;
    int skin;
    int headerHeight;
  };
  const Case cases[] = {{0, {0xF9, 0x52, 0x52}, 4, 3, 52}, {2, {0xFF, 0xD8, 0x60}, 6, 3, 51},
                        {4, {0x64, 0xC9, 0xFF}, 1, 1, 51}, {6, {0x89, 0xF9, 0x52}, 3, 2, 51},
                        {8, {0x77, 0x77, 0xFF}, 1, 1, 51}, {10, {0xFF, 0x76, 0xE4}, 5, 3, 52}};
  // For each even style the normal tab picture equals the style number and the hot picture is the
  // next number, so style 4 gives pictures 4 and 5.
  for (const Case& c : cases) {
    const ColourStyle s = colourStyle(c.style);
    EXPECT_EQ(s.background, c.background) << c.style;
    EXPECT_EQ(s.menuScheme, c.menu) << c.style;
    EXPECT_EQ(s.skinTheme, c.skin) << c.style;
    EXPECT_EQ(s.headerHeight, c.headerHeight) << c.style;
    EXPECT_EQ(s.tabPicture, c.style);
    EXPECT_EQ(s.tabPictureHot, c.style + 1);
  }
}

TEST(ColourStyle, OddNumberGivesPinkWithItsOwnTabPictures) {
  // Style 3 takes the colours and schemes of style 10, yet its tab pictures still follow its own
  // number, 3 and 4.
  const ColourStyle s = colourStyle(3);
  EXPECT_EQ(s.background, (Rgb{0xFF, 0x76, 0xE4}));
  EXPECT_EQ(s.menuScheme, 5);
  EXPECT_EQ(s.skinTheme, 3);
  EXPECT_EQ(s.tabPicture, 3);
  EXPECT_EQ(s.tabPictureHot, 4);
}

TEST(ColourStyle, TransparencySteps) {
  // The alpha falls by 30 per step from 255, so step 2 gives 255 - 60 = 195, and step 0 is fully
  // opaque.
  const int expected[] = {255, 225, 195, 165, 135, 105};
  for (int step = 0; step < 6; ++step) EXPECT_EQ(windowAlphaForStep(step), expected[step]);
  EXPECT_EQ(windowAlphaForStep(9), 105) << "a step beyond the list is the most transparent one";
  EXPECT_NEAR(windowOpacityForStep(0), 1.0, 1e-9);
}

}  // namespace
}  // namespace lz
