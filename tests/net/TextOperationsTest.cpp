/*
 * Table tests for the text helpers. cutBetween returns the text between the first left marker and
 * the next right marker after it. It returns empty when either marker is missing or they come in
 * the wrong order, and it can match without regard to case. The GB18030 cases check that markers
 * are never matched starting inside a double-byte character. The last table covers the text before
 * the first or last marker and after the last one.
 */
#include <gtest/gtest.h>

#include "net/TextOperations.h"

namespace lz {
namespace {

struct CutCase {
  const char* text;
  const char* left;
  const char* right;
  bool ignoreCase;
  const char* expected;
};

TEST(CutBetween, CutsBetweenFirstLeftAndNextRight) {
  const CutCase cases[] = {
      {"a[1]b[2]", "[", "]", false, "1"},
      {"版本【1.0.1.8】号", "版本【", "】号", false, "1.0.1.8"},
      {"x href=\"https:\\/\\/h\\/f.zip\" y", "https", "#引号", false, ":\\/\\/h\\/f.zip"},
      {"<A HREF=x>", "href=", ">", true, "x"},
      {"<A HREF=x>", "href=", ">", false, ""},
      {"no markers", "[", "]", false, ""},
      {"left only [abc", "[", "]", false, ""},
      {"right before ] left [", "[", "]", false, ""},
      {"[]", "[", "]", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cutBetween(c.text, c.left, c.right, c.ignoreCase), c.expected) << c.text;
}

// 圓 is 0x88 0x41 and 乤 is 0x81 0x61 in GB18030: their trail bytes are the letters "A" and "a".
// 氨怼 (0xB0 0xB1 0xED 0xA1) holds the bytes of 表 (0xB1 0xED) across its two characters.
TEST(CutBetween, NeverMatchesInsideADoubleByteCharacter) {
  // In each case a byte run that spans a character boundary looks like the marker; the expected
  // result is taken only from a match that starts on a character boundary.
  const CutCase cases[] = {
      {"圓B值]AB真]", "AB", "]", false, "真"},
      {"乤B值]ab真]", "AB", "]", true, "真"},
      {"[x圓]y", "[", "A]", false, ""},
      {"氨怼表格]", "表", "]", false, "格"},
  };
  for (const auto& c : cases) EXPECT_EQ(cutBetween(c.text, c.left, c.right, c.ignoreCase), c.expected) << c.text;
}

TEST(TextBeforeAndAfter, FirstAndLastOccurrences) {
  struct Case {
    const char* text;
    const char* marker;
    const char* beforeFirst;
    const char* beforeLast;
    const char* afterLast;
  };
  // An absent marker gives empty output for all three helpers. In "圓B-1" the "A" exists only as a
  // trail byte, so it does not count as a match.
  const Case cases[] = {
      {"https://h/s?id=abc=d", "=", "https://h/s?id", "https://h/s?id=abc", "d"},
      {"tool-name-2.1.0", "-", "tool", "tool-name", "2.1.0"},
      {"没有标记", "-", "", "", ""},
      {"圓B-1", "A", "", "", ""},
      {"Set-Cookie: a=1", ": ", "Set-Cookie", "Set-Cookie", "a=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textBeforeFirst(c.text, c.marker), c.beforeFirst) << c.text;
    EXPECT_EQ(textBeforeLast(c.text, c.marker), c.beforeLast) << c.text;
    EXPECT_EQ(textAfterLast(c.text, c.marker), c.afterLast) << c.text;
  }
}

}  // namespace
}  // namespace lz
