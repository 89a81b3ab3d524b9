/*
 * Tests for converting text between UTF-8 and GB18030, for strict UTF-8 validation and decoding,
 * for cutting text on character boundaries, and for the rules used to turn numbers into text and
 * text into numbers.
 */
#include <gtest/gtest.h>

#include "platform/TextCodec.h"

namespace lz {
namespace {

TEST(TextCodec, RoundTripsChineseThroughGb18030) {
  const std::string text = "中文工具箱 abc 😀";
  std::string bytes = utf8ToGb18030(text);
  EXPECT_EQ(bytes.substr(0, 2), "\xD6\xD0");  // 中 in GBK
  EXPECT_EQ(gb18030ToUtf8(bytes), text);
  // The length is in GB18030 bytes: one for ASCII, two for 岚, four for the emoji.
  EXPECT_EQ(gb18030Length("岚a"), 3u);
  EXPECT_EQ(gb18030Length("😀"), 4u);
}

// Decoding a bad GB18030 byte yields U+FFFD, and encoding bad UTF-8 yields '?', so the
// neighbouring characters keep their place.
TEST(TextCodec, InvalidBytesAreReplacedNotDropped) {
  EXPECT_EQ(gb18030ToUtf8("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8ToGb18030("a\xC3"
                          "b"),
            "a?b");
}

// The cases cover bytes that can never start a sequence, code points above U+10FFFF, overlong
// forms of each length, surrogates, stray continuation bytes and cut-off sequences.
TEST(TextCodec, Utf8DecoderRefusesWhatRfc3629Forbids) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"ASCII and Chinese", "a\xE5\xB2\x9A", true},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
      {"U+FFFD itself", "\xEF\xBF\xBD", true},
      {"F5 lead byte", "\xF5\x80\x80\x80", false},
      {"F7 lead byte", "\xF7\xBF\xBF\xBF", false},
      {"FF byte", "\xFF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"overlong slash (C0 AF)", "\xC0\xAF", false},
      {"overlong NUL (C1 80)", "\xC1\x80", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"high surrogate U+D800", "\xED\xA0\x80", false},
      {"low surrogate U+DFFF", "\xED\xBF\xBF", false},
      {"lone continuation byte", "\x80", false},
      {"truncated sequence", "\xE5\xB2", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.what;
    if (c.valid) continue;
    // Decoding never yields a code point from a refused sequence, and always moves on.
    std::size_t pos = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, pos), kInvalidCharacter) << c.what;
    // A refused sequence moves the position on by exactly one byte, whatever its lead byte claims.
    EXPECT_EQ(pos, 1u) << c.what;
    EXPECT_EQ(utf8ToGb18030(c.bytes).front(), '?') << c.what;
  }
  std::size_t pos = 0;
  // A valid four-byte sequence is consumed whole.
  EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80", pos), U'\U0001F600');
  EXPECT_EQ(pos, 4u);
}

// The width counts GB18030 bytes: "岚舟" needs 4, so width 3 keeps only 岚, and "a😀b" at width 4
// keeps only "a" because a plus the emoji takes 5.
TEST(TextCodec, CutsOnCharacterBoundary) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {"abc", 2, "ab"}, {"岚舟", 3, "岚"}, {"岚舟", 4, "岚舟"}, {"a岚", 2, "a"}, {"a😀b", 4, "a"}, {"", 5, ""}})
    EXPECT_EQ(cutToByteWidth(c.text, c.width), c.expected) << c.text << " " << c.width;
}

// The result is the byte length of the character starting at the offset: "a" at 0 takes 1, 岚 at 1
// takes 2, and the emoji at 3 takes 4.
TEST(TextCodec, CharacterLengthOfGb18030Bytes) {
  const std::string bytes = utf8ToGb18030("a岚😀");
  EXPECT_EQ(gb18030CharLength(bytes, 0), 1u);
  EXPECT_EQ(gb18030CharLength(bytes, 1), 2u);
  EXPECT_EQ(gb18030CharLength(bytes, 3), 4u);
  EXPECT_EQ(gb18030CharLength("\x81", 0), 1u);  // truncated lead byte
}

// numberToText prints at most 13 decimals, drops trailing zeros and shows -0 as 0. Truncation goes
// toward zero. Rounding sends halves away from zero, and 1.005 still rounds to 1.01 though its
// binary value lies below it. textToInteger reads a leading integer after blanks and gives 0 when
// there is none.
TEST(TextCodec, NumberRules) {
  EXPECT_EQ(numberToText(2.5), "2.5");
  EXPECT_EQ(numberToText(100), "100");
  EXPECT_EQ(numberToText(1.0 / 3), "0.3333333333333");
  EXPECT_EQ(numberToText(-0.0), "0");
  EXPECT_EQ(truncateToInteger(-2.9), -2);
  EXPECT_EQ(truncateToInteger(2.9), 2);
  EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(12.25, 1), 12.3);
  EXPECT_DOUBLE_EQ(roundHalfAwayFromZero(1.005, 2), 1.01);
  EXPECT_EQ(textToInteger(" 42abc"), 42);
  EXPECT_EQ(textToInteger("-7"), -7);
  EXPECT_EQ(textToInteger("abc"), 0);
}

}  // namespace
}  // namespace lz
