/*
 * Implements a small icon-drawing layer over RgbaImage. Memory streams collect encoded bytes,
 * bitmaps hold a copied icon, graphics objects point at a surface their caller owns, and
 * drawIconOver blends one picture onto another. Each status-reporting operation writes one shared
 * variable, so a caller reads gdiLastStatus right after the call it cares about. The encoder list
 * holds exactly one PNG entry.
 */
#include "drawing/GdiObjectLayer.h"

#include <algorithm>

#include "drawing/PngCodec.h"

namespace lz {
namespace {

// Starts Ok and is never reset between calls, so it keeps the last operation's outcome until the
// next one overwrites it.
int g_lastStatus = kGdiOk;

bool record(int status) {
  g_lastStatus = status;
  return status == kGdiOk;
}

}  // namespace

int gdiLastStatus() {
  return g_lastStatus;
}
void setGdiLastStatus(int status) {
  g_lastStatus = status;
}

// A fresh list is built on each call. The eight 0xFF mask bytes make every byte of the signature
// count in a match.
std::vector<GdiEncoderInfo> gdiImageEncoders() {
  GdiEncoderInfo png;
  png.classId = kPngEncoderGuid;
  png.formatId = kPngFormatGuid;
  png.codecName = "Built-in PNG Codec";
  png.dllName = "libpng";
  png.formatDescription = "PNG";
  png.filenameExtension = "*.PNG";
  png.mimeType = "image/png";
  png.flags = 0x10007;  // encoder, decoder, supports bitmap, built in
  png.version = 1;
  png.signatureCount = 1;
  png.signatureSize = 8;
  png.signaturePattern = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  png.signatureMask.assign(8, 0xFF);
  return {png};
}

std::string gdiEncoderForFormat(const std::string& formatGuid) {
  for (const auto& encoder : gdiImageEncoders())
    if (encoder.formatId == formatGuid) return encoder.classId;
  return {};
}

bool GdiMemoryStream::createFromBytes(std::span<const std::uint8_t> bytes, std::optional<std::size_t> size) {
  release();
  // The block is zero-filled and holds the larger of the requested size and the byte count. Three
  // bytes with size 8 give 8 bytes ending in five zeros, while size 2 still gives 3 bytes.
  m_block = std::make_unique<std::vector<std::uint8_t>>(std::max(size.value_or(bytes.size()), bytes.size()), 0);
  std::copy(bytes.begin(), bytes.end(), m_block->begin());
  return record(kGdiOk);
}

// The other stream's block is moved rather than copied, and this stream's own block is released
// first.
void GdiMemoryStream::attach(GdiMemoryStream& other) {
  release();
  m_block = std::move(other.m_block);
}

void GdiMemoryStream::write(std::span<const std::uint8_t> bytes) {
  if (!m_block) m_block = std::make_unique<std::vector<std::uint8_t>>();
  m_block->insert(m_block->end(), bytes.begin(), bytes.end());
}

bool GdiBitmap::createFromIcon(const RgbaImage& icon) {
  if (icon.isNull()) return record(kGdiInvalidParameter);
  m_image = std::make_unique<RgbaImage>(icon);
  return record(kGdiOk);
}

unsigned GdiBitmap::width() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? static_cast<unsigned>(m_image->width) : 0;
}

unsigned GdiBitmap::height() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? static_cast<unsigned>(m_image->height) : 0;
}

std::uint32_t GdiBitmap::getPixel(int x, int y) const {
  if (!m_image || !m_image->contains(x, y)) {
    record(kGdiInvalidParameter);
    return 0;
  }
  record(kGdiOk);
  return m_image->at(x, y);
}

bool GdiBitmap::setPixel(int x, int y, std::uint32_t argbValue) {
  if (!m_image || !m_image->contains(x, y)) return record(kGdiInvalidParameter);
  m_image->set(x, y, argbValue);
  return record(kGdiOk);
}

std::vector<std::uint8_t> GdiBitmap::saveToMemory(const std::string& formatGuid) const {
  // The format check comes first, so an unknown format returns empty bytes and leaves the previous
  // status as it was.
  if (gdiEncoderForFormat(formatGuid).empty()) return {};  // no encoder: nothing is asked of the codec
  if (!m_image) {
    record(kGdiInvalidParameter);
    return {};
  }
  GdiMemoryStream stream;
  stream.write(encodePng(*m_image));
  // An encoding that produced no bytes is reported as GenericError.
  if (!record(stream.size() > 0 ? kGdiOk : kGdiGenericError)) return {};
  return stream.readAll();
}

bool GdiGraphics::createFromHdc(GdiDeviceContext& dc) {
  if (dc.isNull()) return record(kGdiInvalidParameter);
  m_surface = &dc;
  return record(kGdiOk);
}

bool GdiGraphics::clear(std::uint32_t argbValue) {
  if (!m_surface) return record(kGdiInvalidParameter);
  std::fill(m_surface->pixels.begin(), m_surface->pixels.end(), argbValue);
  return record(kGdiOk);
}

void drawIconOver(GdiDeviceContext& dc, const RgbaImage& icon) {
  const int w = std::min(dc.width, icon.width);
  const int h = std::min(dc.height, icon.height);
  // Each channel is rounded. Source 255 over destination 0 at alpha 128 gives (32640 + 127) / 255
  // = 128.
  auto blend = [](unsigned src, unsigned dst, unsigned a) { return (src * a + dst * (255 - a) + 127) / 255; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t s = icon.at(x, y);
      const std::uint32_t d = dc.at(x, y);
      const unsigned a = alphaOf(s);
      // An opaque destination stays opaque: alpha 128 over 255 gives 128 + 255 × 127 / 255 = 255.
      // Only the overlap of the two sizes is touched.
      const unsigned outAlpha = a + alphaOf(d) * (255 - a) / 255;
      dc.set(x, y,
             argb(outAlpha, blend(redOf(s), redOf(d), a), blend(greenOf(s), greenOf(d), a),
                  blend(blueOf(s), blueOf(d), a)));
    }
  }
}

}  // namespace lz
