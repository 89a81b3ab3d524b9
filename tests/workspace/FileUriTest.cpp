/*
 * Checks that file URIs percent-encode every byte outside the plain set, keeping the path's bytes
 * whatever their encoding. It also checks that names which are not valid UTF-8 are shown by
 * converting them from GB18030, or otherwise with replacement characters.
 */
#include <gtest/gtest.h>

#include "platform/FileUri.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

TEST(FileUriTest, EveryByteButThePlainOnesIsPercentEncodedAsItIs) {
  const struct {
    std::string path, uri;
  } cases[] = {
      {"/home/a/report-v2_final.~1.pdf", "file:///home/a/report-v2_final.~1.pdf"},
      {"/home/a/my file#1?%.txt", "file:///home/a/my%20file%231%3F%25.txt"},
      {"/home/a/报告.txt", "file:///home/a/%E6%8A%A5%E5%91%8A.txt"},
      {"/mnt/cd/" + utf8ToGb18030("报告") + ".txt", "file:///mnt/cd/%B1%A8%B8%E6.txt"},  // GBK bytes, kept
      {"/tmp/\xFF\x01", "file:///tmp/%FF%01"},
  };
  // "-", "_", "." and "~" stay as they are, while space, "#", "?" and "%" are encoded.
  for (const auto& c : cases) EXPECT_EQ(fileUriFromPath(c.path), c.uri) << c.path;
}

TEST(FileUriTest, NamesThatAreNoUtf8AreShownAsGb18030ElseWithReplacementCharacters) {
  // Valid UTF-8 passes through unchanged, and the GB18030 bytes of the same text come back as
  // UTF-8.
  EXPECT_EQ(readableFileName("报告.txt"), "报告.txt");
  EXPECT_EQ(readableFileName(utf8ToGb18030("项目计划书.pptx")), "项目计划书.pptx");
  EXPECT_EQ(readableFileName("a\xFF\xFF"
                             "b"),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
  for (const char* invalid : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE6\x8A"})
    EXPECT_FALSE(isValidUtf8(invalid));
  EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80 ok"));
}

}  // namespace
}  // namespace lz
