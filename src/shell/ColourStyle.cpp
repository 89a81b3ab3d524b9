/*
 * Maps a style number to its ColourStyle. One switch row sets the colours, menu scheme and header
 * height, then the skin theme, frame and tab pictures are derived from the number. The alpha
 * helpers turn a transparency step into window alpha and opacity.
 */
#include "shell/ColourStyle.h"

#include <algorithm>

namespace lz {
namespace {

// Each shift keeps only the low byte: hex(0x123456) gives r 0x12, g 0x34, b 0x56.
constexpr Rgb hex(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

int skinThemeFor(int styleIndex) {
  if (styleIndex == 6) return 2;
  if (styleIndex == 4 || styleIndex == 8) return 1;
  // Styles 0, 2 and 10, and any unlisted number, get theme 3.
  return 3;
}

Rgb skinFrameFor(int theme) {
  switch (theme) {
    case 1:
      return hex(0x7B9EBD);
    case 2:
      return hex(0xA4B97F);
    default:
      return hex(0xC6C5D7);
  }
}

}  // namespace

ColourStyle colourStyle(int s) {
  ColourStyle style;
  auto set = [&](std::uint32_t bg, int menu, int headerH, std::uint32_t top, std::uint32_t centre, std::uint32_t bottom,
                 std::uint32_t ends, std::uint32_t middle) {
    style.background = hex(bg);
    style.menuScheme = menu;
    style.headerHeight = headerH;
    style.headerTop = hex(top);
    style.headerCentre = hex(centre);
    style.headerBottom = hex(bottom);
    style.barEnds = hex(ends);
    style.barMiddle = hex(middle);
  };
  switch (s) {
    case 0:
      set(0xF95252, 4, 52, 0xF76666, 0xEA5656, 0xD85656, 0xFF6E6E, 0xFFB6B6);
      break;
    case 2:
      set(0xFFD860, 6, 51, 0xF7D366, 0xE8C354, 0xD8B856, 0xFFDB6E, 0xFFEDB6);
      break;
    case 4:
      set(0x64C9FF, 1, 51, 0x66C2F7, 0x52B1E7, 0x56A9D8, 0x6EF1FF, 0xB6F6FF);
      break;
    case 6:
      set(0x89F952, 3, 51, 0x96F766, 0x8AEC5A, 0x81D856, 0x9EFF6E, 0xCEFFB6);
      break;
    case 8:
      set(0x7777FF, 1, 51, 0x6666F7, 0x5959EC, 0x5656D8, 0x6E6EFF, 0xB6B6FF);
      break;
    // Any unlisted number, such as 10, 7 or -1, takes this row.
    default:
      set(0xFF76E4, 5, 52, 0xFC73E1, 0xEC59CF, 0xD856BE, 0xFF6EE2, 0xFFB6F0);
      break;
  }
  style.skinTheme = skinThemeFor(s);
  style.skinFrame = skinFrameFor(style.skinTheme);
  style.tabPicture = s;
  // Style 6, for example, gives tab pictures 6 and 7.
  style.tabPictureHot = s + 1;
  return style;
}

int windowAlphaForStep(int step) {
  // Step 2 gives 195; step 9 is clamped to 5 and gives 105.
  return 255 - 30 * std::clamp(step, 0, 5);
}

double windowOpacityForStep(int step) {
  return windowAlphaForStep(step) / 255.0;
}

}  // namespace lz
