/*
 * Finds the local target path inside a shell link's bytes in three steps: linkInfoStart checks the
 * fixed header and skips the optional ID list, readLinkTarget cuts the link information block out
 * as its own Reader, and unicodeLocalPath or ansiLocalPath join a base path and a suffix from
 * offsets inside that block. Every read goes through Reader, which answers nullopt rather than
 * reading past its span, so each step gives up at the first missing field. Because the second
 * Reader spans only the block, the offsets stored in the link are measured from the block's start.
 */
#include "workspace/ShellLink.h"

#include <array>
#include <optional>

#include "platform/TextCodec.h"

namespace lz {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr std::array<std::uint8_t, 16> kLinkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kHasLinkTargetIdList = 0x1;
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kMinLinkInfoHeader = 0x1C;
constexpr std::uint32_t kUnicodeLinkInfoHeader = 0x24;

// Bounds-checked little-endian reads over one region of the file.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (!fits(at, 2)) return std::nullopt;
    return m_bytes[at] | m_bytes[at + 1] << 8;
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    if (!fits(at, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(m_bytes[at]) | static_cast<std::uint32_t>(m_bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(m_bytes[at + 2]) << 16 | static_cast<std::uint32_t>(m_bytes[at + 3]) << 24;
  }
  // Compares count with the room left after at instead of computing at + count, so huge offsets
  // from a damaged file cannot wrap around and pass the check.
  bool fits(std::size_t at, std::size_t count) const { return at <= m_bytes.size() && count <= m_bytes.size() - at; }
  // Precondition: the range was already checked with fits, because subspan past the end is
  // undefined.
  std::span<const std::uint8_t> sub(std::size_t at, std::size_t count) const { return m_bytes.subspan(at, count); }

  // A zero-terminated byte string starting at `at`; nullopt when it has no terminator.
  std::optional<std::string> ansiText(std::size_t at) const {
    for (std::size_t i = at; i < m_bytes.size(); ++i)
      if (m_bytes[i] == 0)
        return std::string(m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           m_bytes.begin() + static_cast<std::ptrdiff_t>(i));
    return std::nullopt;
  }

  // A zero-terminated UTF-16LE string starting at `at`, as UTF-8.
  std::optional<std::string> unicodeText(std::size_t at) const {
    std::u16string units;
    // Stops with nullopt when fewer than two bytes remain, so an unterminated string never yields
    // a partial path.
    for (std::size_t i = at; fits(i, 2); i += 2) {
      const char16_t unit = static_cast<char16_t>(*u16(i));
      if (unit == 0) return utf16ToUtf8(units);
      units.push_back(unit);
    }
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
};

std::optional<std::size_t> linkInfoStart(const Reader& file) {
  const auto headerSize = file.u32(0);
  const auto flags = file.u32(20);
  // The header size must equal kHeaderSize exactly, and the whole header must be present before
  // the identifier at bytes 4 to 19 is compared.
  if (!headerSize || *headerSize != kHeaderSize || !flags || !file.fits(0, kHeaderSize)) return std::nullopt;
  const auto clsid = file.sub(4, 16);
  if (!std::equal(clsid.begin(), clsid.end(), kLinkClsid.begin())) return std::nullopt;
  if (!(*flags & kHasLinkInfo)) return std::nullopt;
  std::size_t at = kHeaderSize;
  if (*flags & kHasLinkTargetIdList) {
    const auto idListSize = file.u16(at);
    if (!idListSize) return std::nullopt;
    // The ID list is a two-byte size followed by that many bytes. For example, a size of 0x14 puts
    // the link information at 0x4C + 2 + 0x14 = 0x62. A start past the end is caught later by fits
    // in readLinkTarget.
    at += 2 + *idListSize;
  }
  return at;
}

std::optional<std::string> unicodeLocalPath(const Reader& info, std::uint32_t headerSize) {
  // Only a header of at least kUnicodeLinkInfoHeader bytes holds the Unicode offsets at 28 and 32.
  // A header of kMinLinkInfoHeader bytes falls through to the code-page fields.
  if (headerSize < kUnicodeLinkInfoHeader) return std::nullopt;
  const auto baseOffset = info.u32(28);
  const auto suffixOffset = info.u32(32);
  if (!baseOffset || !suffixOffset || *baseOffset == 0) return std::nullopt;
  auto base = info.unicodeText(*baseOffset);
  // Offset 0 means the link has no suffix, not one read from the block's start.
  auto suffix = *suffixOffset == 0 ? std::optional<std::string>("") : info.unicodeText(*suffixOffset);
  // An empty Unicode base path counts as absent, so the caller then tries the code-page form.
  if (!base || base->empty() || !suffix) return std::nullopt;
  return *base + *suffix;
}

std::optional<std::string> ansiLocalPath(const Reader& info) {
  const auto baseOffset = info.u32(16);
  const auto suffixOffset = info.u32(24);
  if (!baseOffset || !suffixOffset || *baseOffset == 0) return std::nullopt;
  auto base = info.ansiText(*baseOffset);
  auto suffix = *suffixOffset == 0 ? std::optional<std::string>("") : info.ansiText(*suffixOffset);
  if (!base || !suffix) return std::nullopt;
  // The two byte strings are joined first and converted to UTF-8 in one call.
  return gb18030ToUtf8(*base + *suffix);
}

}  // namespace

std::string readLinkTarget(std::span<const std::uint8_t> bytes) {
  const Reader file(bytes);
  const auto start = linkInfoStart(file);
  if (!start) return {};
  const auto size = file.u32(*start);
  // The block's first four bytes give its size. The block must hold at least the minimal header
  // and lie wholly inside the file.
  if (!size || *size < kMinLinkInfoHeader || !file.fits(*start, *size)) return {};
  // Offsets inside the link information count from its start and must stay inside it.
  const Reader info(file.sub(*start, *size));
  const auto headerSize = info.u32(4);
  const auto infoFlags = info.u32(8);
  // The header size may not exceed the block, so every header field read later stays within info.
  if (!headerSize || *headerSize < kMinLinkInfoHeader || *headerSize > *size || !infoFlags) return {};
  // Without this flag the link has no local target (for example, network only), so the result is
  // empty.
  if (!(*infoFlags & kVolumeIdAndLocalBasePath)) return {};
  // The Unicode form is used when present. If it is absent or unreadable, the code-page form is
  // tried, and an empty string is the final answer.
  if (auto path = unicodeLocalPath(info, *headerSize)) return *path;
  return ansiLocalPath(info).value_or(std::string{});
}

}  // namespace lz
