/*
 * Turns memo text into the stored body block and back. Packing converts UTF-8 to GB18030, writes
 * the tag and byte count into the header, then zlib-compresses the bytes after it. Unpacking
 * checks the tag, bounds that count, inflates with the count as the output ceiling and converts
 * back to UTF-8. Every unpacking failure gives the empty text, as an empty body does.
 */
#include "memo/MemoBody.h"

#include <zlib.h>

#include <array>

#include "platform/TextCodec.h"

namespace lz {
namespace {

constexpr std::array<std::uint8_t, 4> kTag = {0x0D, 0x0F, 0x3E, 0x03};
// deflate never shrinks data by more than about 1032:1, so a claim beyond that is a lie.
constexpr std::uint64_t kMaxInflateRatio = 1032;

void appendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Lowest byte first: 0x00000102 is appended as 02 01 00 00, the order readLittleEndian32 undoes.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t readLittleEndian32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Inflates one zlib stream; nullopt unless it ends cleanly within `limit` bytes of output.
std::optional<std::string> inflateAtMost(const std::uint8_t* data, std::size_t size, std::size_t limit) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  std::string out;
  std::array<char, 64 * 1024> chunk{};
  int rc = Z_OK;
  // Each pass refills a 64 KiB buffer. The loop ends at the stream's end, on a zlib error, or when
  // output would pass `limit`; that last case becomes Z_DATA_ERROR so the result is refused.
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&stream, Z_NO_FLUSH);
    std::size_t produced = chunk.size() - stream.avail_out;
    if (out.size() + produced > limit)
      rc = Z_DATA_ERROR;
    else
      out.append(chunk.data(), produced);
  }
  inflateEnd(&stream);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> packMemoBody(std::string_view utf8Text) {
  std::string bytes = utf8ToGb18030(utf8Text);
  if (bytes.size() > kMemoBodyMaxBytes) return std::nullopt;
  std::vector<std::uint8_t> block(kTag.begin(), kTag.end());
  appendLittleEndian32(block, static_cast<std::uint32_t>(bytes.size()));
  if (bytes.empty()) return block;

  // compressBound is the worst case, so the block grows to fit it and is cut back to the size
  // compress2 writes into packedSize.
  uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
  block.resize(kMemoBodyHeaderBytes + packedSize);
  if (compress2(block.data() + kMemoBodyHeaderBytes, &packedSize, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return std::nullopt;
  block.resize(kMemoBodyHeaderBytes + packedSize);
  return block;
}

std::string unpackMemoBody(const std::vector<std::uint8_t>& block) {
  if (block.size() < kMemoBodyHeaderBytes || !std::equal(kTag.begin(), kTag.end(), block.begin())) return {};
  std::uint32_t claimed = readLittleEndian32(block.data() + 4);
  std::size_t packedSize = block.size() - kMemoBodyHeaderBytes;
  // With 100 packed bytes, any claim above 103200 is refused before inflating.
  if (claimed == 0 || claimed > kMemoBodyMaxBytes || claimed > packedSize * kMaxInflateRatio) return {};
  auto bytes = inflateAtMost(block.data() + kMemoBodyHeaderBytes, packedSize, claimed);
  return bytes ? gb18030ToUtf8(*bytes) : std::string{};
}

}  // namespace lz
