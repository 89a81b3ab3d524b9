#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every string in memory is UTF-8. Files and byte widths that the Windows original counted in
// its ANSI code page use GB18030 (a superset of GBK, so GBK files read unchanged).
namespace lz {

// Invalid UTF-8 input bytes become '?'.
std::string utf8ToGb18030(std::string_view utf8);
// Invalid GB18030 sequences become U+FFFD.
std::string gb18030ToUtf8(std::string_view bytes);

// The one UTF-8 decoder of the program; everything that validates or decodes UTF-8 goes
// through it. Strict as RFC 3629 has it: no overlong forms, no surrogates (U+D800-U+DFFF),
// nothing above U+10FFFF, no C0, C1 or F5-FF lead bytes.

inline constexpr char32_t kInvalidCharacter = 0xFFFD;
// Length of the valid UTF-8 character at text[pos] (1 to 4), 0 when none starts there.
std::size_t utf8CharLength(std::string_view text, std::size_t pos);
bool isValidUtf8(std::string_view text);
// Decodes the UTF-8 character at text[pos] and moves `pos` past it; an invalid byte becomes
// U+FFFD and is skipped alone.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);
// Appends the UTF-8 form of the code point `c`.
void appendUtf8(std::string& out, char32_t c);
// UTF-16 units to UTF-8: surrogate pairs join, a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view units);

// Number of bytes `utf8` takes in GB18030.
std::size_t gb18030Length(std::string_view utf8);

// The longest prefix of `utf8` whose GB18030 form fits in `maxBytes`, never splitting a
// character.
std::string cutToByteWidth(std::string_view utf8, std::size_t maxBytes);

// Length of the GB18030 character starting at bytes[pos]: 1, 2 or 4 (1 for a stray byte).
std::size_t gb18030CharLength(std::string_view bytes, std::size_t pos);

// Numbers become text with at most 13 significant digits and no trailing zeros.
std::string numberToText(double value);
// Real numbers become integers by truncation toward zero (saturating at the int64 range).
long long truncateToInteger(double value);
// Rounding to `decimals` places sends halves away from zero.
double roundHalfAwayFromZero(double value, int decimals);

// Ordinary text-to-integer conversion: optional blanks and sign, then digits; anything
// else ends the number; no digits gives 0.
long long textToInteger(std::string_view text);

}  // namespace lz
