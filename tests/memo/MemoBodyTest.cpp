/*
 * Checks how memo text is packed into a stored block and read back: an eight-byte header made of a
 * fixed four-byte tag and the little-endian byte count of the text's GB18030 form, followed by a
 * zlib stream of those bytes. The helpers build headers, zlib streams at a chosen level and joined
 * byte runs, so blocks can be assembled by hand and broken on purpose. Any block that does not
 * match unpacks to empty text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "memo/MemoBody.h"
#include "platform/TextCodec.h"

namespace lz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The length is stored low byte first, so 6 becomes 06 00 00 00.
Bytes header(std::uint32_t length) {
  return {0x0D,
          0x0F,
          0x3E,
          0x03,
          static_cast<std::uint8_t>(length),
          static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 24)};
}

// The buffer is sized by compressBound and then trimmed to the size compress2 reports.
Bytes zlibStream(const std::string& bytes, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  Bytes out(size);
  compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), level);
  out.resize(size);
  return out;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MemoBody, EmptyTextPacksToTheBareHeader) {
  auto block = packMemoBody("");
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, header(0));
  EXPECT_EQ(unpackMemoBody(*block), "");
}

TEST(MemoBody, ChineseTextIsAZlibStreamOfItsGb18030Bytes) {
  const std::string text = "明天上午九点开会\r\n带上报告 v2";
  const std::string gb = utf8ToGb18030(text);
  auto block = packMemoBody(text);
  ASSERT_TRUE(block);
  Bytes expectedHeader = header(static_cast<std::uint32_t>(gb.size()));
  ASSERT_GT(block->size(), 8u);
  EXPECT_TRUE(std::equal(expectedHeader.begin(), expectedHeader.end(), block->begin()));
  // Default compression level, as the Windows original wrote it (zlib header 78 9C).
  EXPECT_EQ((*block)[8], 0x78);
  EXPECT_EQ((*block)[9], 0x9C);

  std::string inflated(gb.size(), '\0');
  uLongf size = static_cast<uLongf>(inflated.size());
  // Inflating what follows the header must give back exactly the GB18030 bytes, so the length
  // field counts those bytes rather than the UTF-8 ones.
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, block->data() + 8,
                       static_cast<uLong>(block->size() - 8)),
            Z_OK);
  EXPECT_EQ(inflated, gb);
  EXPECT_EQ(unpackMemoBody(*block), text);
}

TEST(MemoBody, BlockWrittenByTheWindowsOriginalOpens) {
  // A GBK body packed at another level still reads: only the tag, the length and a clean
  // stream matter.
  const std::string gbk = "\xB1\xB8\xCD\xFC\xC2\xBC";  // 备忘录
  EXPECT_EQ(unpackMemoBody(concat(header(6), zlibStream(gbk, 9))), "备忘录");
}

TEST(MemoBody, MalformedBlocksOpenAsEmptyText) {
  const std::string text = "some body text that is long enough to compress somewhat somewhat";
  Bytes stream = zlibStream(text);
  Bytes corrupt = stream;
  // Flipping every bit of a middle byte breaks the stream's data or its checksum, so inflating it
  // fails.
  corrupt[corrupt.size() / 2] ^= 0xFF;
  Bytes truncated(stream.begin(), stream.end() - 4);
  Bytes wrongTag = concat(header(static_cast<std::uint32_t>(text.size())), stream);
  // Only the first tag byte differs from a valid header.
  wrongTag[0] = 0x0E;

  struct Case {
    const char* what;
    Bytes block;
  };
  // Each case breaks one thing; the stored length must match the inflated size exactly, so a
  // length that is too short, too long or zero with data behind it all open as empty text.
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"shorter than the header", {0x0D, 0x0F, 0x3E, 0x03, 0x05, 0x00, 0x00}},
      {"wrong tag", wrongTag},
      {"huge length", concat(header(0xFFFFFFFFu), stream)},
      {"length beyond what the stream can hold", concat(header(64u * 1024 * 1024), stream)},
      {"length shorter than the text", concat(header(10), stream)},
      {"zero length with a stream", concat(header(0), stream)},
      {"corrupt stream", concat(header(static_cast<std::uint32_t>(text.size())), corrupt)},
      {"truncated stream", concat(header(static_cast<std::uint32_t>(text.size())), truncated)},
      {"header only but a length", header(5)},
  };
  for (const auto& c : cases) EXPECT_EQ(unpackMemoBody(c.block), "") << c.what;
}

}  // namespace
}  // namespace lz
