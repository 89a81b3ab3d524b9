/*
 * Checks the pure rules behind the resizer without touching pictures or disk: how a source size
 * and a size request become a scaled and an output size, how size and rotation text is parsed, how
 * an output name and extension are chosen, and how a JPEG's colour-profile segments are found,
 * read and put back. Each test feeds hand-made values and compares exact results, so a changed
 * rounding or crop shows up as a one-pixel mismatch.
 */
#include <gtest/gtest.h>

#include <set>

#include "JpegMetadata.h"
#include "ResizeRules.h"

namespace lz::resizer {
namespace {

// Builds a box request; shrinkOnly stops any growth, and ignoreOrientation lets the box turn to
// match a portrait or landscape source.
SizeRequest box(int w, int h, Mode mode, bool shrinkOnly = false, bool ignoreOrientation = false) {
  SizeRequest r;
  r.width = w;
  r.height = h;
  r.mode = mode;
  r.shrinkOnly = shrinkOnly;
  r.ignoreOrientation = ignoreOrientation;
  return r;
}

// A percent request leaves width and height unset; only scale counts.
SizeRequest percent(int p, bool shrinkOnly = false) {
  SizeRequest r;
  r.percent = true;
  r.scale = p;
  r.shrinkOnly = shrinkOnly;
  return r;
}

// scaled is the size after scaling, output the size after any crop. Fit takes the smaller ratio:
// 4000x3000 into 1920x1080 gives min(0.48, 0.36) = 0.36, so 1440x1080; fill takes the larger,
// 0.48, giving 1920x1440 cropped to 1920x1080. With ignoreOrientation, 3000x4000 meets a 1080x1920
// box: 0.36 gives 1080x1440. 1x1000 at 0.48 would be 0.48 wide and is kept at 1.
TEST(ResizePlan, SizeTable) {
  struct Case {
    const char* what;
    Size source;
    SizeRequest request;
    Size scaled;
    Size output;
  } cases[] = {
      {"fit", {4000, 3000}, box(1920, 1080, Mode::Fit), {1440, 1080}, {1440, 1080}},
      {"fit by width", {4000, 1000}, box(1920, 1080, Mode::Fit), {1920, 480}, {1920, 480}},
      {"fill crops", {4000, 3000}, box(1920, 1080, Mode::Fill), {1920, 1440}, {1920, 1080}},
      {"stretch", {4000, 3000}, box(1920, 1080, Mode::Stretch), {1920, 1080}, {1920, 1080}},
      {"fit enlarges", {800, 600}, box(1920, 1080, Mode::Fit), {1440, 1080}, {1440, 1080}},
      {"shrink only keeps a small one", {800, 600}, box(1920, 1080, Mode::Fit, true), {800, 600}, {800, 600}},
      {"shrink only still shrinks", {4000, 3000}, box(1920, 1080, Mode::Fit, true), {1440, 1080}, {1440, 1080}},
      {"shrink only fill crops only", {800, 600}, box(1920, 500, Mode::Fill, true), {800, 600}, {800, 500}},
      {"shrink only stretch", {800, 600}, box(1920, 500, Mode::Stretch, true), {800, 500}, {800, 500}},
      {"portrait in a landscape box", {3000, 4000}, box(1920, 1080, Mode::Fit), {810, 1080}, {810, 1080}},
      {"orientation ignored", {3000, 4000}, box(1920, 1080, Mode::Fit, false, true), {1080, 1440}, {1080, 1440}},
      {"orientation ignored, landscape",
       {4000, 3000},
       box(1920, 1080, Mode::Fit, false, true),
       {1440, 1080},
       {1440, 1080}},
      {"square picture is left as it is", {1000, 1000}, box(320, 568, Mode::Fit, false, true), {320, 320}, {320, 320}},
      {"never below one pixel", {1, 1000}, box(854, 480, Mode::Fit), {1, 480}, {1, 480}},
      {"percent", {4000, 3000}, percent(50), {2000, 1500}, {2000, 1500}},
      {"percent rounds", {100, 101}, percent(33), {33, 33}, {33, 33}},
      {"percent above 100", {100, 50}, percent(150), {150, 75}, {150, 75}},
      {"percent above 100, shrink only", {100, 50}, percent(150, true), {100, 50}, {100, 50}},
  };
  // Every case runs even after a failure, and the message names the case and the size actually
  // planned.
  for (const auto& c : cases) {
    const Plan plan = planResize(c.source, c.request);
    EXPECT_EQ(plan.scaled, c.scaled) << c.what << ": " << plan.scaled.width << "x" << plan.scaled.height;
    EXPECT_EQ(plan.output, c.output) << c.what << ": " << plan.output.width << "x" << plan.output.height;
  }
}

TEST(ResizeSize, ParsedFromText) {
  EXPECT_EQ(parseSize("小")->label, "小");
  EXPECT_EQ(parseSize("手机")->height, 568);
  // Blanks around the text are trimmed, and x, X, × and * all separate the two numbers; the label
  // is always written with a plain x.
  for (const char* text : {"1920x1080", " 1920 X 1080 ", "1920×1080", "1920*1080"}) {
    const auto r = parseSize(text);
    ASSERT_TRUE(r) << text;
    EXPECT_EQ(r->width, 1920);
    EXPECT_EQ(r->height, 1080);
    EXPECT_EQ(outputLabel(*r), "1920x1080");
  }
  EXPECT_EQ(outputLabel(*parseSize("50%")), "50%");
  // Zero, negative, incomplete, three-part and unknown texts give no request at all.
  for (const char* bad : {"", "abc", "10x", "0x5", "-3x4", "50 %%", "0%", "1920x1080x3", "大大"})
    EXPECT_FALSE(parseSize(bad)) << bad;
  // Turns are reduced into 0 to 359; an angle that is not a multiple of 90 gives -1.
  EXPECT_EQ(normalizedRotation(-90), 270);
  EXPECT_EQ(normalizedRotation(450), 90);
  EXPECT_EQ(normalizedRotation(45), -1);
}

// The plain "(label)" name comes first; after it the counter starts at 2 and goes to the first
// name the taken check rejects, here (3).
TEST(ResizeNaming, BesideTheOriginalNeverOverAnExistingFile) {
  const std::filesystem::path original = "/pics/假期 photo.jpg";
  std::set<std::filesystem::path> existing;
  auto taken = [&](const std::filesystem::path& p) { return existing.count(p) > 0; };
  EXPECT_EQ(outputPath(original, "小", "jpg", taken), "/pics/假期 photo (小).jpg");
  existing.insert("/pics/假期 photo (小).jpg");
  existing.insert("/pics/假期 photo (小) (2).jpg");
  EXPECT_EQ(outputPath(original, "小", "jpg", taken), "/pics/假期 photo (小) (3).jpg");
  EXPECT_EQ(outputPath(original, "1920x1080", "jpg", taken), "/pics/假期 photo (1920x1080).jpg");

  const std::vector<std::string> writable = {"bmp", "jpeg", "jpg", "png"};
  // Extensions are matched against the writable list regardless of case and kept as written; a
  // format that cannot be written falls back to png.
  EXPECT_EQ(outputExtension("JPG", writable), "JPG");
  EXPECT_EQ(outputExtension("jpeg", writable), "jpeg");
  EXPECT_EQ(outputExtension("gif", writable), "png");   // only the first frame is kept
  EXPECT_EQ(outputExtension("webp", writable), "png");  // no writer for it here
}

// One APP2 piece of a colour profile: marker, length, name, number, count, data.
std::string iccPiece(int number, int count, const std::string& data) {
  // The length field counts itself and the body but not the marker, big-endian in two bytes.
  std::string body = std::string("ICC_PROFILE\0", 12) + static_cast<char>(number) + static_cast<char>(count) + data;
  const std::size_t length = body.size() + 2;
  return std::string("\xFF\xE2", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + body;
}

// A profile split over several segments is returned only with every piece present in sequence
// order; any other segment between them is skipped, and a gap or wrong order gives an empty
// result.
TEST(JpegMetadata, ColourProfileIsTakenOnlyWhenWhole) {
  const std::string start("\xFF\xD8", 2), data("\xFF\xDA\x00\x02", 4);
  const std::string one = iccPiece(1, 2, "first half"), two = iccPiece(2, 2, "second half");
  const std::string exif = std::string("\xFF\xE1\x00\x0A", 4) + std::string("Exif\0\0", 6) + "MM";
  struct Case {
    const char* name;
    std::string segments;
    std::string profile;
  };
  for (const Case& c :
       {Case{"both pieces, EXIF between", one + exif + two, one + two}, Case{"a piece missing", one + exif, ""},
        Case{"pieces out of order", two + one, ""}, Case{"none", exif, ""}}) {
    EXPECT_EQ(iccSegments(start + c.segments + data), c.profile) << c.name;
  }
  // The kind of picture the profile is for, from its header.
  const std::string header = std::string(16, '\0') + "GRAY" + std::string(108, '\0');
  // The colour space is the four bytes at offset 16 of the profile header; data too short for that
  // gives an empty string.
  EXPECT_EQ(segmentsColourSpace(iccPiece(1, 1, header)), "GRAY");
  EXPECT_EQ(segmentsColourSpace(iccPiece(1, 1, "short")), "");
  // Put back into a copy that has none: after the start marker, before the picture data.
  EXPECT_EQ(insertSegment(start + data, one + two), start + one + two + data);
}

}  // namespace
}  // namespace lz::resizer
