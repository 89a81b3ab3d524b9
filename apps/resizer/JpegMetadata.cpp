/*
 * Reads and edits JPEG header segments directly in the file's bytes. walkSegments steps from one
 * marker segment to the next by each segment's big-endian length. It stops at the start of scan,
 * at end of image, at a malformed length, or when the visitor returns false. exifSegment,
 * iccSegments and insertSegment are built on it. Segments are returned whole, marker and length
 * included, so insertSegment can splice them unchanged into another JPEG.
 */
#include "JpegMetadata.h"

#include <cstdint>

namespace lz::resizer {
namespace {

// Needs at + 1 < s.size(); callers check the bounds first.
unsigned be16(std::string_view s, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(s[at])) << 8 | static_cast<unsigned char>(s[at + 1]);
}

bool isJpeg(std::string_view s) {
  // 0xFF 0xD8 is the start-of-image marker; four bytes at least, so a segment header can follow.
  return s.size() >= 4 && static_cast<unsigned char>(s[0]) == 0xFF && static_cast<unsigned char>(s[1]) == 0xD8;
}

// Calls `visit(position, marker, total length)` for each segment before the image data.
template <typename Visit>
void walkSegments(std::string_view s, Visit visit) {
  std::size_t pos = 2;
  while (pos + 4 <= s.size() && static_cast<unsigned char>(s[pos]) == 0xFF) {
    const unsigned marker = static_cast<unsigned char>(s[pos + 1]);
    if (marker == 0xDA || marker == 0xD9) return;  // image data or the end follow
    // The length field counts itself but not the two marker bytes, hence the 2 +: FF E1 00 10
    // gives a total of 18.
    const std::size_t total = 2 + be16(s, pos + 2);
    // A length below 2, or one reaching past the buffer, ends the walk, so truncated input yields
    // only its complete segments.
    if (total < 4 || pos + total > s.size()) return;
    if (!visit(pos, marker, total)) return;
    pos += total;
  }
}

}  // namespace

std::string exifSegment(std::string_view jpeg) {
  if (!isJpeg(jpeg)) return {};
  std::string found;
  walkSegments(jpeg, [&](std::size_t pos, unsigned marker, std::size_t total) {
    // Only the first APP1 carrying the Exif identifier counts; an APP1 holding other data is
    // skipped.
    if (marker == 0xE1 && total >= 10 && jpeg.substr(pos + 4, 6) == std::string_view("Exif\0\0", 6)) {
      found = std::string(jpeg.substr(pos, total));
      return false;
    }
    return true;
  });
  return found;
}

std::string iccSegments(std::string_view jpeg) {
  if (!isJpeg(jpeg)) return {};
  constexpr std::string_view kName("ICC_PROFILE\0", 12);
  std::string found;
  unsigned pieces = 0, expected = 0;
  walkSegments(jpeg, [&](std::size_t pos, unsigned marker, std::size_t total) {
    // marker, length, name, sequence number (from 1), number of pieces
    if (marker == 0xE2 && total >= 4 + kName.size() + 2 && jpeg.substr(pos + 4, kName.size()) == kName) {
      const auto sequence = static_cast<unsigned char>(jpeg[pos + 4 + kName.size()]);
      const auto count = static_cast<unsigned char>(jpeg[pos + 4 + kName.size() + 1]);
      // Pieces must come numbered 1, 2, 3… with one non-zero count throughout; any gap or
      // disagreement discards everything collected so far.
      if (sequence != pieces + 1 || count == 0 || (expected && count != expected)) {
        found.clear();
        expected = 0;
        return false;
      }
      expected = count;
      ++pieces;
      found.append(jpeg.substr(pos, total));
    }
    return true;
  });
  // Example: a count of 3 with only pieces 1 and 2 present gives an empty string.
  return expected && pieces == expected ? found : std::string();
}

std::string profileColourSpace(std::string_view profile) {
  // The data colour space field sits at byte 16 of the ICC profile header.
  constexpr std::size_t kField = 16;  // in the profile's header
  return profile.size() < kField + 4 ? std::string() : std::string(profile.substr(kField, 4));
}

std::string segmentsColourSpace(std::string_view segments) {
  // Skips the first segment's header to reach the profile bytes; the first piece is enough because
  // the profile header is at its start.
  constexpr std::size_t kProfile = 4 + 12 + 2;  // marker, length, name, number, count
  return segments.size() < kProfile ? std::string() : profileColourSpace(segments.substr(kProfile));
}

std::string withUprightOrientation(std::string segment) {
  const std::size_t tiff = 10;  // marker, length, "Exif\0\0"
  // The TIFF header needs 8 bytes: byte order, magic number and the offset of the first IFD.
  if (segment.size() < tiff + 8) return segment;
  const bool little = segment.compare(tiff, 2, "II") == 0;
  if (!little && segment.compare(tiff, 2, "MM") != 0) return segment;
  auto u16 = [&](std::size_t at) -> unsigned {
    const auto a = static_cast<unsigned char>(segment[at]), b = static_cast<unsigned char>(segment[at + 1]);
    return little ? (b << 8 | a) : (a << 8 | b);
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? (u16(at + 2) << 16 | u16(at)) : (u16(at) << 16 | u16(at + 2));
  };
  // TIFF offsets count from the TIFF header, so the first IFD starts at tiff plus that offset.
  const std::size_t ifd = tiff + u32(tiff + 4);
  if (ifd + 2 > segment.size()) return segment;
  const unsigned count = u16(ifd);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = ifd + 2 + 12 * static_cast<std::size_t>(i);
    if (entry + 12 > segment.size()) break;
    // Only a SHORT orientation entry in the first IFD is changed; its value fills the first two
    // bytes of the value field and is written as 1 in the file's byte order.
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {  // orientation, SHORT
      segment[entry + 8] = static_cast<char>(little ? 1 : 0);
      segment[entry + 9] = static_cast<char>(little ? 0 : 1);
    }
  }
  return segment;
}

std::string insertSegment(std::string jpeg, std::string_view segment) {
  if (!isJpeg(jpeg) || segment.empty()) return jpeg;
  std::size_t at = 2;
  walkSegments(jpeg, [&](std::size_t pos, unsigned marker, std::size_t total) {
    // Only an APP0 right after the start marker counts; the visitor stops after the first segment
    // either way, so otherwise the segment goes directly after FF D8.
    if (marker == 0xE0 && pos == 2) at = pos + total;  // after the JFIF header
    return false;
  });
  jpeg.insert(at, segment);
  return jpeg;
}

}  // namespace lz::resizer
