#include <gtest/gtest.h>

#include "platform/TextCodec.h"

namespace lz {
namespace {

TEST(TextCodec, RoundTripsChineseThroughGb18030) {
  const std::string text = "中文工具箱 abc 😀";
  std::string bytes = utf8ToGb18030(text);
  EXPECT_EQ(bytes.substr(0, 2), "\xD6\xD0");  // 中 in GBK
  EXPECT_EQ(gb18030ToUtf8(bytes), text);
  EXPECT_EQ(gb18030Length("岚a"), 3u);
  EXPECT_EQ(gb18030Length("😀"), 4u);
}

TEST(TextCodec, InvalidBytesAreReplacedNotDropped) {
  EXPECT_EQ(gb18030ToUtf8("a\xFF"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8ToGb18030("a\xC3"
                          "b"),
            "a?b");
}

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

TEST(TextCodec, CharacterLengthOfGb18030Bytes) {
  const std::string bytes = utf8ToGb18030("a岚😀");
  EXPECT_EQ(gb18030CharLength(bytes, 0), 1u);
  EXPECT_EQ(gb18030CharLength(bytes, 1), 2u);
  EXPECT_EQ(gb18030CharLength(bytes, 3), 4u);
  EXPECT_EQ(gb18030CharLength("\x81", 0), 1u);  // truncated lead byte
}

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
