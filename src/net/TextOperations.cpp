/*
 * Implements the UTF-8 text cutters by converting the text and its markers to GB18030 and
 * searching there. findFirst and findLast walk the text in steps of whole character lengths, so
 * every position they test is a character start, and matchesAt compares marker and text one whole
 * character at a time. The byte offsets found are cut from the GB18030 bytes, so the piece
 * converted back to UTF-8 holds whole characters only.
 */
#include "net/TextOperations.h"

#include <optional>

#include "platform/TextCodec.h"

namespace lz {
namespace {

constexpr std::string_view kQuoteMarker = "#引号";

// Folds only A to Z, independent of the C locale; it is applied only to one-byte characters.
char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the GB18030 character sequence `marker` starts at character boundary `pos` of `text`.
// Characters are compared whole: ASCII ones fold when `ignoreCase`, wider ones must be equal.
bool matchesAt(std::string_view text, std::size_t pos, std::string_view marker, bool ignoreCase) {
  std::size_t m = 0;
  while (m < marker.size()) {
    if (pos >= text.size()) return false;
    std::size_t textLen = gb18030CharLength(text, pos);
    std::size_t markerLen = gb18030CharLength(marker, m);
    // A one-byte marker character never matches the lead byte of a wider text character, which
    // keeps an ASCII marker off trail bytes.
    if (textLen != markerLen) return false;
    if (markerLen == 1) {
      char a = text[pos], b = marker[m];
      if (a != b && !(ignoreCase && foldAscii(a) == foldAscii(b))) return false;
    } else if (text.substr(pos, textLen) != marker.substr(m, markerLen)) {
      return false;
    }
    pos += textLen;
    m += markerLen;
  }
  return true;
}

// The first character start at or after `from` where `marker` matches.
std::optional<std::size_t> findFirst(std::string_view text, std::string_view marker, std::size_t from,
                                     bool ignoreCase) {
  if (marker.empty()) return std::nullopt;
  for (std::size_t pos = from; pos < text.size(); pos += gb18030CharLength(text, pos))
    if (matchesAt(text, pos, marker, ignoreCase)) return pos;
  return std::nullopt;
}

// Scans forward from 0 rather than back from the end: GB18030 trail bytes can fall in the ASCII
// range, so character starts are only known by walking from the front. The comparison is always
// case-sensitive.
std::optional<std::size_t> findLast(std::string_view text, std::string_view marker) {
  if (marker.empty()) return std::nullopt;
  std::optional<std::size_t> last;
  for (std::size_t pos = 0; pos < text.size(); pos += gb18030CharLength(text, pos))
    if (matchesAt(text, pos, marker, false)) last = pos;
  return last;
}

std::string replaceQuoteMarker(std::string_view marker) {
  std::string result;
  std::size_t start = 0;
  // Searching the UTF-8 bytes is exact because no UTF-8 character starts inside another; for
  // example a#引号b becomes a"b.
  for (auto pos = marker.find(kQuoteMarker); pos != std::string_view::npos; pos = marker.find(kQuoteMarker, start)) {
    result.append(marker.substr(start, pos - start));
    result += '"';
    start = pos + kQuoteMarker.size();
  }
  result.append(marker.substr(start));
  return result;
}

}  // namespace

std::string cutBetween(std::string_view text, std::string_view left, std::string_view right, bool ignoreCase) {
  const std::string bytes = utf8ToGb18030(text);
  const std::string leftBytes = utf8ToGb18030(replaceQuoteMarker(left));
  const std::string rightBytes = utf8ToGb18030(replaceQuoteMarker(right));
  auto start = findFirst(bytes, leftBytes, 0, ignoreCase);
  if (!start) return {};
  // The right marker is searched only after the end of the left one, so the two never overlap:
  // with left [ and right ], the text a[b]c] gives b.
  const std::size_t from = *start + leftBytes.size();
  auto end = findFirst(bytes, rightBytes, from, ignoreCase);
  if (!end) return {};
  return gb18030ToUtf8(std::string_view(bytes).substr(from, *end - from));
}

std::string textBeforeFirst(std::string_view text, std::string_view marker) {
  const std::string bytes = utf8ToGb18030(text);
  auto pos = findFirst(bytes, utf8ToGb18030(marker), 0, false);
  if (!pos) return {};
  return gb18030ToUtf8(std::string_view(bytes).substr(0, *pos));
}

std::string textBeforeLast(std::string_view text, std::string_view marker) {
  const std::string bytes = utf8ToGb18030(text);
  auto pos = findLast(bytes, utf8ToGb18030(marker));
  if (!pos) return {};
  return gb18030ToUtf8(std::string_view(bytes).substr(0, *pos));
}

std::string textAfterLast(std::string_view text, std::string_view marker) {
  const std::string bytes = utf8ToGb18030(text);
  const std::string markerBytes = utf8ToGb18030(marker);
  auto pos = findLast(bytes, markerBytes);
  if (!pos) return {};
  return gb18030ToUtf8(std::string_view(bytes).substr(*pos + markerBytes.size()));
}

}  // namespace lz
