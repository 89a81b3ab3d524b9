#pragma once

#include <cstdint>

namespace lz {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Colours and picture choices of one colour style.
struct ColourStyle {
  Rgb background;
  int menuScheme = 1;
  int headerWidth = 144;
  int headerHeight = 51;
  Rgb headerTop, headerCentre, headerBottom;
  Rgb barEnds, barMiddle;  // bottom-bar strip, 213 × 6
  int skinTheme = 1;       // 1 blue, 2 olive green, 3 silver
  Rgb skinFrame;
  int tabPicture = 4;     // normal tab picture
  int tabPictureHot = 5;  // hot and selected tab picture
};

// The style table: 0 red, 2 yellow, 4 blue, 6 green, 8 sky blue; any other number pink.
ColourStyle colourStyle(int styleIndex);
// Blue: the style of a configuration that names none.
inline constexpr int kDefaultColourStyle = 4;

// Window alpha for transparency step n (0 … 5, others taken as the nearest): 255 − 30 × n.
int windowAlphaForStep(int step);
// The same as the opacity every window of the program is given (1.0 = opaque).
double windowOpacityForStep(int step);

}  // namespace lz
