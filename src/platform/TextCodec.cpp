/*
 * Converts text between in-memory UTF-8 and GB18030 file bytes, validates, decodes and encodes
 * UTF-8, measures and cuts text by its GB18030 byte width, and turns numbers to text and back.
 * Both conversion directions go through a per-thread Converter wrapping one iconv handle, which
 * resets its state on each run so earlier calls leave nothing behind. Every UTF-8 check rests on
 * utf8CharLength, which decodeUtf8, isValidUtf8, utf8ToGb18030 and cutToByteWidth all call.
 */
#include "platform/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lz {
namespace {

class Converter {
 public:
  // iconv_open reports failure as (iconv_t)-1; the destructor and run both test for that value.
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`; on an invalid or incomplete sequence skips `skipLength(in, pos)` bytes
  // and appends `replacement`.
  template <typename SkipFn>
  std::string run(std::string_view in, std::string_view replacement, SkipFn skipLength) {
    std::string out;
    if (m_cd == reinterpret_cast<iconv_t>(-1)) return out;
    // Resets the shift state, since the thread_local handle is reused across calls.
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(in.size() * 2);
    std::size_t pos = 0;
    char buffer[4096];
    while (pos < in.size()) {
      char* src = const_cast<char*>(in.data() + pos);
      std::size_t srcLeft = in.size() - pos;
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      // On return, src and srcLeft show how far iconv read, even on error; pos is taken from
      // srcLeft.
      std::size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      pos = in.size() - srcLeft;
      // E2BIG only means the 4096-byte buffer filled: its content is already appended, so the loop
      // simply runs again from pos.
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out.append(replacement);
        // Any other error (an invalid or incomplete sequence) puts in the replacement and skips
        // the bytes at pos, then resets the handle so it can resume in a clean state.
        pos += skipLength(in, pos);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

 private:
  iconv_t m_cd;
};

}  // namespace

std::string utf8ToGb18030(std::string_view utf8) {
  thread_local Converter conv("GB18030", "UTF-8");
  // iconv's idea of valid UTF-8 is not ours (it takes some surrogates and overlongs on some
  // systems); only what decodeUtf8 accepts reaches it.
  if (isValidUtf8(utf8)) return conv.run(utf8, "?", [](std::string_view, std::size_t) { return std::size_t{1}; });
  // Rebuilds the input with each byte that starts no valid character replaced by '?', e.g.
  // "a\xC0b" becomes "a?b", so iconv only sees valid UTF-8.
  std::string valid;
  valid.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = utf8CharLength(utf8, pos);
    if (length == 0) {
      valid += '?';
      ++pos;
    } else {
      valid.append(utf8.substr(pos, length));
      pos += length;
    }
  }
  return conv.run(valid, "?", [](std::string_view, std::size_t) { return std::size_t{1}; });
}

std::string gb18030ToUtf8(std::string_view bytes) {
  thread_local Converter conv("UTF-8", "GB18030");
  // The replacement is U+FFFD in UTF-8, inserted once per skipped byte.
  return conv.run(bytes, "\xEF\xBF\xBD", [](std::string_view, std::size_t) { return std::size_t{1}; });
}

std::size_t utf8CharLength(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(pos);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead byte (RFC 3629, Unicode table 3-7): E0 and F0
  // narrow it to refuse overlong forms, ED to refuse surrogates, F4 to stay below U+110000.
  // C0, C1 and F5-FF never lead.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Example: E0 80 80 is refused because E0 needs a second byte of A0 or more; ED A0 80 (a
  // surrogate) fails because ED caps it at 9F.
  if (pos + length > text.size() || at(pos + 1) < low || at(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((at(pos + i) & 0xC0) != 0x80) return 0;
  return length;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = utf8CharLength(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  const std::size_t length = utf8CharLength(text, pos);
  if (length == 0) {
    ++pos;
    return kInvalidCharacter;
  }
  const auto lead = static_cast<unsigned char>(text[pos]);
  // Keeps the payload bits of the lead byte: 0x7F >> 2 is 0x1F, >> 3 is 0x0F, >> 4 is 0x07.
  // Example: C3 A9 gives 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = U+00E9.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  pos += length;
  return value;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf16ToUtf8(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool lowFollows = i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    if (high && lowFollows) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::size_t gb18030Length(std::string_view utf8) {
  return utf8ToGb18030(utf8).size();
}

std::string cutToByteWidth(std::string_view utf8, std::size_t maxBytes) {
  std::size_t used = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    // An invalid byte counts as a one-byte character so the loop always moves on; it converts to
    // '?', one byte wide.
    const std::size_t len = std::max<std::size_t>(utf8CharLength(utf8, pos), 1);
    std::size_t width = gb18030Length(utf8.substr(pos, len));
    // Example: "中a" with maxBytes 2: 中 takes 2 bytes, then 'a' would make 3, so the result is "中".
    if (used + width > maxBytes) break;
    used += width;
    pos += len;
  }
  return std::string(utf8.substr(0, pos));
}

std::size_t gb18030CharLength(std::string_view bytes, std::size_t pos) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = at(pos);
  if (lead < 0x81 || lead == 0xFF || pos + 1 >= bytes.size()) return 1;
  unsigned char second = at(pos + 1);
  // A second byte of 0x30-0x39 marks the four-byte form, which needs a third byte of 0x81-0xFE and
  // a fourth of 0x30-0x39; otherwise the lead counts as a stray byte.
  if (second >= 0x30 && second <= 0x39) {
    if (pos + 3 < bytes.size() && at(pos + 2) >= 0x81 && at(pos + 2) <= 0xFE && at(pos + 3) >= 0x30 &&
        at(pos + 3) <= 0x39)
      return 4;
    return 1;
  }
  if (second >= 0x40 && second <= 0xFE && second != 0x7F) return 2;
  return 1;
}

std::string numberToText(double value) {
  if (std::isnan(value)) return "0";
  char buffer[64];
  // %.13g drops trailing zeros, e.g. 0.1 + 0.2 becomes "0.3".
  std::snprintf(buffer, sizeof buffer, "%.13g", value);
  std::string text = buffer;
  if (text == "-0") text = "0";
  return text;
}

long long truncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  // Values at the ends of the int64 range saturate instead of being cast, because casting an
  // out-of-range double is undefined.
  if (value >= 9.2233720368547748e18) return std::numeric_limits<long long>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
  return static_cast<long long>(value);
}

double roundHalfAwayFromZero(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  // A small nudge absorbs binary representation error, so 2.675 rounds like the text "2.675".
  double scaled = value * scale;
  // Example: 2.675 with 2 decimals scales to 267.49999999999997; the nudge of about 2.7e-7 lifts
  // it past 267.5, so it rounds to 268 and gives 2.68.
  double nudged = scaled + (scaled >= 0 ? 1e-9 : -1e-9) * std::max(1.0, std::fabs(scaled));
  // Adding ±0.5 and truncating sends halves outward: -2.5 with 0 decimals becomes -3.
  return std::trunc(nudged + (nudged >= 0 ? 0.5 : -0.5)) / scale;
}

long long textToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops reading before value * 10 + 9 could overflow; the result is the value of the digits
    // read so far, and negating it cannot overflow.
    if (value > (std::numeric_limits<long long>::max() - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

}  // namespace lz
