#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drawing/RgbaImage.h"

// The picture operations of the drawing layer: bitmaps made from icons, a graphics surface
// on a device context, pixel access and PNG encoding into memory. Every operation records its
// status in gdiLastStatus(); truth results are true exactly when that status is Ok.
namespace lz {

enum GdiStatus : int {
  kGdiOk = 0,
  kGdiGenericError = 1,
  kGdiInvalidParameter = 2,
  kGdiOutOfMemory = 3,
  kGdiNotImplemented = 6,
  kGdiWin32Error = 7,
  kGdiWrongState = 8,
  kGdiFileNotFound = 10,
  kGdiUnknownImageFormat = 13,
};

// Status of the most recent layer operation, shared by every layer object (one thread only).
int gdiLastStatus();
void setGdiLastStatus(int status);

inline constexpr const char* kPngFormatGuid = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kPngEncoderGuid = "{557CF406-1A04-11D3-9A73-0000F81EF32E}";

// One entry of the encoder list, its thirteen fields in the layer's order.
struct GdiEncoderInfo {
  std::string classId;
  std::string formatId;
  std::string codecName;
  std::string dllName;
  std::string formatDescription;
  std::string filenameExtension;
  std::string mimeType;
  std::uint32_t flags = 0;
  std::uint32_t version = 0;
  std::uint32_t signatureCount = 0;
  std::uint32_t signatureSize = 0;
  std::vector<std::uint8_t> signaturePattern;
  std::vector<std::uint8_t> signatureMask;
};

std::vector<GdiEncoderInfo> gdiImageEncoders();
// Class id of the first encoder whose format id equals `formatGuid` exactly; empty when none.
std::string gdiEncoderForFormat(const std::string& formatGuid);

// A growable block of bytes that encoders write into.
class GdiMemoryStream {
 public:
  using Handle = std::vector<std::uint8_t>*;

  GdiMemoryStream() = default;
  GdiMemoryStream(const GdiMemoryStream&) = delete;
  GdiMemoryStream& operator=(const GdiMemoryStream&) = delete;
  ~GdiMemoryStream() { release(); }

  Handle handle() const { return m_block.get(); }
  // Takes ownership of a block made by another stream's handle release (or nullptr).
  void setHandle(Handle block) { m_block.reset(block); }

  // A zero-filled block of `size` bytes (default: the byte count) holding `bytes`.
  bool createFromBytes(std::span<const std::uint8_t> bytes, std::optional<std::size_t> size = {});
  void release() { m_block.reset(); }
  void destroy() { release(); }
  std::size_t size() const { return m_block ? m_block->size() : 0; }
  // Takes over the block of another stream, which becomes empty.
  void attach(GdiMemoryStream& other);
  std::vector<std::uint8_t> readAll() const { return m_block ? *m_block : std::vector<std::uint8_t>{}; }
  void write(std::span<const std::uint8_t> bytes);

 private:
  std::unique_ptr<std::vector<std::uint8_t>> m_block;
};

// A 32-bit bitmap. An "icon" here is the RGBA picture the desktop's icon theme gave us.
class GdiBitmap {
 public:
  using Handle = RgbaImage*;

  GdiBitmap() = default;
  GdiBitmap(const GdiBitmap&) = delete;
  GdiBitmap& operator=(const GdiBitmap&) = delete;
  ~GdiBitmap() = default;

  Handle handle() const { return m_image.get(); }
  void setHandle(Handle image) { m_image.reset(image); }
  void destroy() { m_image.reset(); }

  bool createFromIcon(const RgbaImage& icon);
  unsigned width() const;
  unsigned height() const;
  std::uint32_t getPixel(int x, int y) const;
  bool setPixel(int x, int y, std::uint32_t argbValue);
  // Encodes with the encoder registered for `formatGuid`; empty bytes when there is none.
  std::vector<std::uint8_t> saveToMemory(const std::string& formatGuid) const;

 private:
  std::unique_ptr<RgbaImage> m_image;
};

// A memory device context: the surface a graphics object draws on.
using GdiDeviceContext = RgbaImage;

class GdiGraphics {
 public:
  using Handle = GdiDeviceContext*;

  Handle handle() const { return m_surface; }
  void setHandle(Handle surface) { m_surface = surface; }
  void destroy() { m_surface = nullptr; }

  bool createFromHdc(GdiDeviceContext& dc);
  bool clear(std::uint32_t argbValue);

 private:
  GdiDeviceContext* m_surface = nullptr;  // the context belongs to its creator
};

// Draws `icon` onto `dc` at (0, 0) the way an icon with an alpha channel is drawn over what
// is already there (source over, per pixel).
void drawIconOver(GdiDeviceContext& dc, const RgbaImage& icon);

}  // namespace lz
