#pragma once

#include <string>
#include <string_view>

// Carrying a photo's EXIF block and colour profile over to its resized copy. Qt's JPEG writer
// drops the first and writes the second only when Qt understands it (not a grey one, say), so
// both are taken from the original's bytes and put into the new file's.
namespace lz::resizer {

// The whole EXIF segment of a JPEG (marker, length and data), or empty when there is none.
std::string exifSegment(std::string_view jpeg);

// The colour profile's APP2 segments ("ICC_PROFILE", one or more, in order), or empty when there
// is none or not all of its pieces are in `jpeg`.
std::string iccSegments(std::string_view jpeg);
// The colour space a colour profile describes pictures in ("RGB ", "GRAY", "CMYK" as the profile
// spells it), or empty. A copy may carry the profile only when it is that kind.
std::string profileColourSpace(std::string_view profile);
// The same for the profile in segments from iccSegments.
std::string segmentsColourSpace(std::string_view segments);

// The segment with its orientation tag set to 1: the copy is written upright already.
std::string withUprightOrientation(std::string segment);

// `jpeg` with `segment` put after the start marker and a JFIF header if there is one;
// unchanged when `jpeg` is no JPEG or `segment` is empty.
std::string insertSegment(std::string jpeg, std::string_view segment);

}  // namespace lz::resizer
