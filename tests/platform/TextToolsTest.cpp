/*
 * Tests for small string helpers: trimming blanks, ASCII-only lower-casing, case-insensitive
 * search, splitting, hex digit values and joining paths.
 */
#include <gtest/gtest.h>

#include "platform/TextTools.h"

namespace lz {
namespace {

TEST(TextTools, TrimmingLowerCasingAndSplitting) {
  EXPECT_EQ(trimBlanks(" \t a b \r"), "a b");
  EXPECT_EQ(trimBlanks(" \t\r"), "");
  EXPECT_EQ(asciiLower("AbC 中文"), "abc 中文");
  EXPECT_TRUE(containsIgnoringCase("Set-Cookie: A=1", "set-cookie"));

  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> cases = {
      {"a; b; c", {"a", "b", "c"}}, {"a; ; b", {"a", "", "b"}}, {"", {""}}, {"; ", {"", ""}}};
  // Empty pieces are kept, so empty text gives one empty piece.
  for (const auto& [text, pieces] : cases) EXPECT_EQ(splitAt(text, "; "), pieces) << text;
}

TEST(TextTools, HexDigitsAndPathJoin) {
  EXPECT_EQ(hexValue('0'), 0);
  EXPECT_EQ(hexValue('f'), 15);
  EXPECT_EQ(hexValue('F'), 15);
  EXPECT_EQ(hexValue('g'), -1);
  EXPECT_EQ(joinPath("/home/u", "a.txt"), "/home/u/a.txt");
  EXPECT_EQ(joinPath("/", "a.txt"), "/a.txt");
  // An empty base acts like the root folder.
  EXPECT_EQ(joinPath("", "a.txt"), "/a.txt");
}

}  // namespace
}  // namespace lz
