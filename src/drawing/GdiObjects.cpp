/*
 * Implements the drawing layer's object model on Qt. Images and bitmaps hold a QImage, paths and
 * regions a QPainterPath, and pens a QPen plus cap and transform state; there are also texture
 * brushes, image attributes applied pixel by pixel, and a graphics object that drives a QPainter
 * on an image. Every operation reports through setGdiLastStatus, and a truth result is true
 * exactly when that status is Ok. Loaded images keep their encoded bytes so a later frame
 * selection can decode again. A graphics object must be bound with imageGraphicsContext before any
 * drawing call; until then calls answer InvalidParameter.
 */
#include "drawing/GdiObjects.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace lz::gdi {
namespace {

// Sets the shared status and returns whether it is Ok. The two helpers below let a method fail
// with the right status in a single return statement.
bool record(int status) {
  setGdiLastStatus(status);
  return status == kGdiOk;
}
bool notImplemented() {
  return record(kGdiNotImplemented);
}
bool invalid() {
  return record(kGdiInvalidParameter);
}

// The extent a fresh region covers (what "infinite" means for regions).
const QRectF kInfinite(-4194304.0, -4194304.0, 8388608.0, 8388608.0);

// A closed rectangle figure. Regions and clips are kept as paths, so rectangles enter set
// operations through this helper.
QPainterPath rectPath(const QRectF& rect) {
  QPainterPath p;
  p.addRect(rect);
  return p;
}

// Area is judged on the simplified outline's bounding box, which needs positive width and height.
// A path holding only a line, such as one from (0,0) to (10,0), has zero height and counts as
// empty.
bool hasArea(const QPainterPath& path) {
  if (path.isEmpty()) return false;
  const QRectF b = path.simplified().boundingRect();
  return b.width() > 0 && b.height() > 0;
}

// Exclude keeps the current shape minus the new one, and Complement keeps the new shape minus the
// current one. Xor is built as union minus intersection. A value outside the enum falls back to
// Replace.
QPainterPath combined(const QPainterPath& a, const QPainterPath& b, CombineMode mode) {
  switch (mode) {
    case CombineMode::Replace:
      return b;
    case CombineMode::Intersect:
      return a.intersected(b);
    case CombineMode::Union:
      return a.united(b);
    case CombineMode::Xor:
      return a.united(b).subtracted(a.intersected(b));
    case CombineMode::Exclude:
      return a.subtracted(b);
    case CombineMode::Complement:
      return b.subtracted(a);
  }
  return b;
}

// For example, with current = translate(10,0) and m = scale(2): Prepend takes the point (1,0) to
// (2,0) and then to (12,0), while Append takes it to (11,0) and then to (22,0).
QTransform multiplied(const QTransform& current, const QTransform& m, MatrixOrder order) {
  // Row vectors: Prepend applies `m` before what is there.
  return order == MatrixOrder::Prepend ? m * current : current * m;
}

// Triangle has no Qt counterpart and is drawn flat. Only the end cap is ever handed to Qt (see
// setPenLineCap); the start and dash caps are just stored.
Qt::PenCapStyle qtCap(LineCap cap) {
  switch (cap) {
    case LineCap::Flat:
    case LineCap::Triangle:
      return Qt::FlatCap;
    case LineCap::Square:
      return Qt::SquareCap;
    case LineCap::Round:
      return Qt::RoundCap;
  }
  return Qt::FlatCap;
}

// One row per format this file can encode: the layer's format and encoder ids, the format name
// Qt's writer uses, the descriptive strings, and the leading bytes copied into the encoder entry's
// signature.
struct FormatInfo {
  const char* formatGuid;
  const char* encoderGuid;
  const char* qtFormat;
  const char* description;
  const char* extensions;
  const char* mime;
  std::vector<std::uint8_t> signature;
};

// Built once on first use. Its order (BMP, JPEG, PNG) sets the order of imageEncoders.
const std::vector<FormatInfo>& knownFormats() {
  static const std::vector<FormatInfo> list = {
      {kBmpFormatGuid, kBmpEncoderGuid, "bmp", "BMP", "*.BMP;*.DIB;*.RLE", "image/bmp", {'B', 'M'}},
      {kJpegFormatGuid, kJpegEncoderGuid, "jpeg", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg", {0xFF, 0xD8}},
      {kPngFormatGuid,
       kPngEncoderGuid,
       "png",
       "PNG",
       "*.PNG",
       "image/png",
       {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
  };
  return list;
}

// Turns the name QImageReader reported into a format id. Any other name, including the empty one
// an unrecognised reader gives, maps to the memory-bitmap id.
std::string formatGuidForReader(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg") return kJpegFormatGuid;
  if (format == "png") return kPngFormatGuid;
  if (format == "bmp") return kBmpFormatGuid;
  if (format == "gif") return kGifFormatGuid;
  return kMemoryBmpFormatGuid;
}

// Little endian: 0x01020304 is written as 04 03 02 01. The caller must make sure four bytes exist
// at `at`.
void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t getU32(std::span<const std::uint8_t> in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
  return v;
}

// 3780 dots per metre is reported by dpiOf as 3780 × 0.0254 = 96.012 dpi.
void setResolution96(QImage& image) {
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
}

// Cardinal spline through `points` as Bézier segments (the tension scaled as the other
// desktop's curves do).
QPainterPath curvePath(const std::vector<QPointF>& pts, float tension, bool closed) {
  // For segment i from P(i) to P(i+1): c1 = P(i) + (P(i+1) − P(i−1))·t and c2 = P(i+1) − (P(i+2) −
  // P(i))·t. With tension 0.5 (t = 0.15) and points (0,0), (10,0), (20,10), the first segment gets
  // c1 = (1.5,0) and c2 = (7,−1.5). Callers guarantee at least two points.
  QPainterPath path;
  const int n = static_cast<int>(pts.size());
  const double t = tension * 0.3;
  auto at = [&](int i) {
    // Closed curves wrap the index: for n = 3, i = −1 gives (−1 + 3) % 3 = 2. Open curves clamp it
    // instead, so each end reuses its own endpoint.
    if (closed) return pts[static_cast<std::size_t>((i % n + n) % n)];
    return pts[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
  };
  path.moveTo(pts[0]);
  // A closed curve has one extra segment, which runs from the last point back to pts[0].
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * t;
    const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * t;
    path.cubicTo(c1, c2, at(i + 1));
  }
  if (closed) path.closeSubpath();
  return path;
}

// Converts dots per metre to dots per inch. A resolution of zero or less, meaning unset, is
// reported as 96.
float dpiOf(int dotsPerMeter) {
  return dotsPerMeter > 0 ? static_cast<float>(dotsPerMeter * 0.0254) : 96.0f;
}

}  // namespace

// ---- encoders and their parameters ----

std::vector<GdiEncoderInfo> imageEncoders() {
  // Lists only the known formats Qt's writer currently supports, so it can be shorter than
  // knownFormats; without a JPEG writer plugin it holds BMP and PNG only. Each signature gets an
  // all-0xFF mask, so every signature byte must match.
  const auto writable = QImageWriter::supportedImageFormats();
  std::vector<GdiEncoderInfo> list;
  for (const auto& f : knownFormats()) {
    if (!writable.contains(f.qtFormat)) continue;
    GdiEncoderInfo e;
    e.classId = f.encoderGuid;
    e.formatId = f.formatGuid;
    e.codecName = std::string("Built-in ") + f.description + " Codec";
    e.dllName = "Qt";
    e.formatDescription = f.description;
    e.filenameExtension = f.extensions;
    e.mimeType = f.mime;
    e.flags = 0x10007;
    e.version = 1;
    e.signatureCount = 1;
    e.signatureSize = static_cast<std::uint32_t>(f.signature.size());
    e.signaturePattern = f.signature;
    e.signatureMask.assign(f.signature.size(), 0xFF);
    list.push_back(std::move(e));
  }
  return list;
}

// Rebuilds the encoder list on every call. An empty result means Qt cannot write that format, and
// callers treat that as "no encoder".
std::string encoderForFormat(const std::string& formatGuid) {
  for (const auto& e : imageEncoders())
    if (e.formatId == formatGuid) return e.classId;
  return {};
}

// Only the exact 38-character braced form is accepted: dashes after 8, 12, 16 and 20 hex digits,
// and digits of either case. Anything else gives nullopt.
std::optional<std::array<std::uint8_t, 16>> guidFromString(const std::string& text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  std::string hex;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (c != '-') return std::nullopt;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    hex += c;
  }
  std::array<std::uint8_t, 16> raw{};
  for (int i = 0; i < 16; ++i) raw[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(i * 2, 2), nullptr, 16));
  // The first three groups are stored little endian.
  std::array<std::uint8_t, 16> guid = raw;
  // The first three groups are reversed in place, so "{00112233-4455-6677-…}" starts with the
  // bytes 33 22 11 00 55 44 77 66. The last eight bytes keep their text order.
  guid[0] = raw[3], guid[1] = raw[2], guid[2] = raw[1], guid[3] = raw[0];
  guid[4] = raw[5], guid[5] = raw[4], guid[6] = raw[7], guid[7] = raw[6];
  return guid;
}

// The inverse of guidFromString. The order table reads the first three groups back to front, and
// the digits come out uppercase, so a lowercase input does not round-trip character for character.
std::string guidToString(const std::array<std::uint8_t, 16>& g) {
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out = "{";
  char buf[3];
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(buf, sizeof buf, "%02X", g[static_cast<std::size_t>(order[i])]);
    out += buf;
  }
  return out + "}";
}

// Block layout: a 4-byte count, then one 28-byte entry per parameter (16-byte id, count, type,
// offset), then the packed value bytes. Offsets are measured from the start of the block. One
// parameter with 4 value bytes gives a table of 32 bytes, a total of 36 and an offset of 32. An
// unparsable category is written as 16 zero bytes.
std::vector<std::uint8_t> serializeEncoderParameters(const std::vector<EncoderParameter>& parameters) {
  const std::size_t table = 4 + 28 * parameters.size();
  std::size_t total = table;
  for (const auto& p : parameters) total += p.values.size();
  std::vector<std::uint8_t> out(total, 0);
  putU32(out, 0, static_cast<std::uint32_t>(parameters.size()));
  std::size_t values = table;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto& p = parameters[i];
    const std::size_t at = 4 + 28 * i;
    const auto guid = guidFromString(p.category).value_or(std::array<std::uint8_t, 16>{});
    std::copy(guid.begin(), guid.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    putU32(out, at + 16, p.count);
    putU32(out, at + 20, p.type);
    putU32(out, at + 24, static_cast<std::uint32_t>(values));
    std::copy(p.values.begin(), p.values.end(), out.begin() + static_cast<std::ptrdiff_t>(values));
    values += p.values.size();
  }
  return out;
}

namespace {
// Bytes per value for each type code. Unknown codes give 0, which parseEncoderParameters rejects.
std::size_t valueSize(std::uint32_t type) {
  switch (type) {
    case 1:  // byte
    case 2:  // ASCII
    case 7:  // undefined
      return 1;
    case 3:
      return 2;
    case 4:
      return 4;
    case 5:  // rational
    case 6:  // long range
      return 8;
    case 8:  // rational range
      return 16;
    default:
      return 0;
  }
}
}  // namespace

// All or nothing: any bad entry rejects the whole block. The count must fit the table, so a
// 36-byte block allows at most (36 − 4) / 28 = 1 entry.
std::optional<std::vector<EncoderParameter>> parseEncoderParameters(std::span<const std::uint8_t> block) {
  if (block.size() < 4) return std::nullopt;
  const std::uint32_t count = getU32(block, 0);
  if (count > (block.size() - 4) / 28) return std::nullopt;
  std::vector<EncoderParameter> list;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = 4 + 28 * static_cast<std::size_t>(i);
    std::array<std::uint8_t, 16> guid{};
    std::copy(block.begin() + static_cast<std::ptrdiff_t>(at), block.begin() + static_cast<std::ptrdiff_t>(at + 16),
              guid.begin());
    EncoderParameter p;
    p.category = guidToString(guid);
    p.count = getU32(block, at + 16);
    p.type = getU32(block, at + 20);
    const std::size_t offset = getU32(block, at + 24);
    const std::size_t bytes = valueSize(p.type) * p.count;
    // The range check is written as bytes > size − offset, so offset + bytes is never computed
    // before it is known to fit. Capping count at the block size keeps the product of at most 16 ×
    // count small.
    if (valueSize(p.type) == 0 || p.count > block.size() || offset > block.size() || bytes > block.size() - offset)
      return std::nullopt;
    p.values.assign(block.begin() + static_cast<std::ptrdiff_t>(offset),
                    block.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
    list.push_back(std::move(p));
  }
  return list;
}

// A single Long value in little endian: quality 75 becomes 4B 00 00 00.
EncoderParameter qualityParameter(int quality) {
  EncoderParameter p{kEncoderQualityGuid, 1, kValueTypeLong, std::vector<std::uint8_t>(4)};
  for (int i = 0; i < 4; ++i) p.values[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(quality >> (8 * i));
  return p;
}

// ---- images ----

void GdiImageBase::setHandle(Handle image) {
  // Takes ownership of a heap image. The retained load bytes and the format id stay as they were.
  m_image.reset(image);
}

// Drops the decoded image, the retained encoded bytes and the format id. After this, every query
// answers InvalidParameter.
void GdiImageBase::destroy() {
  m_image.reset();
  m_loadStream.release();
  m_rawFormat.clear();
}

// A file that exists but cannot be opened reports Win32Error, and a missing file reports
// FileNotFound. Otherwise the whole file is read into memory and handled like a stream.
bool GdiImageBase::loadFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return record(file.exists() ? kGdiWin32Error : kGdiFileNotFound);
  const QByteArray bytes = file.readAll();
  return loadBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

// The bytes are kept in m_loadStream so that selectActiveFrame can decode another frame later. If
// decoding fails, the previous image stays in place.
bool GdiImageBase::loadBytes(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return invalid();
  m_loadStream.createFromBytes(bytes);
  return decodeFrame(0);
}

// Requires a filled m_loadStream, which loadBytes and selectActiveFrame ensure. fromRawData wraps
// the stream's bytes without copying. Frames are read one after another from the start, so index 2
// reads three frames and keeps the third. Auto-transform is off, so pixels stay as stored and any
// orientation metadata is ignored.
bool GdiImageBase::decodeFrame(unsigned index) {
  const auto& block = *m_loadStream.handle();
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  m_readerFormat = reader.format();  // before reading: afterwards the device is spent
  QImage image;
  for (unsigned i = 0; i <= index; ++i) {
    if (!reader.read(&image)) return record(kGdiUnknownImageFormat);
  }
  m_rawFormat = formatGuidForReader(m_readerFormat);
  // Gives the stored image pixel data of its own before it is kept.
  image.detach();
  m_image = std::make_unique<QImage>(std::move(image));
  return record(kGdiOk);
}

// Copies the pixels and the format id only; the target's retained load bytes are not touched.
bool GdiImageBase::cloneImage(GdiImageBase& target) const {
  if (!m_image) return invalid();
  target.m_image = std::make_unique<QImage>(m_image->copy());
  target.m_rawFormat = m_rawFormat;
  return record(kGdiOk);
}

namespace {
// Looks up Qt's writer name and requires an available encoder. Only the quality parameter is used:
// it is read as a signed 32-bit number, and anything outside 0..100 fails before writing. Other
// parameters are ignored, and a failed write reports Win32Error.
bool writeImage(const QImage& image, QIODevice& device, const std::string& formatGuid,
                const std::vector<EncoderParameter>& parameters) {
  const FormatInfo* info = nullptr;
  for (const auto& f : knownFormats())
    if (f.formatGuid == formatGuid) info = &f;
  if (!info || encoderForFormat(formatGuid).empty()) return record(kGdiFileNotFound);  // no encoder
  QImageWriter writer(&device, info->qtFormat);
  for (const auto& p : parameters) {
    if (p.category == kEncoderQualityGuid && p.type == kValueTypeLong && p.values.size() >= 4) {
      const auto q = static_cast<std::int32_t>(getU32(p.values, 0));
      if (q < 0 || q > 100) return invalid();
      writer.setQuality(q);
    }
  }
  return record(writer.write(image) ? kGdiOk : kGdiWin32Error);
}
}  // namespace

// An empty format means the image's own raw format. The encoder is checked before the file is
// opened, so a format without an encoder reports FileNotFound and never creates or truncates the
// file.
bool GdiImageBase::saveImageToFile(const std::string& fileName, const std::string& formatGuid,
                                   const std::vector<EncoderParameter>& parameters) const {
  if (!m_image) return invalid();
  QFile file(QString::fromStdString(fileName));
  const std::string format = formatGuid.empty() ? rawFormat() : formatGuid;
  if (encoderForFormat(format).empty()) return record(kGdiFileNotFound);
  if (!file.open(QIODevice::WriteOnly)) return record(kGdiWin32Error);
  return writeImage(*m_image, file, format, parameters);
}

// Unlike the narrow-string overload, an empty format here means BMP rather than the image's raw
// format.
bool GdiImageBase::saveImageToFile(const std::u16string& fileName, const std::string& formatGuid,
                                   const std::vector<EncoderParameter>& parameters) const {
  if (!m_image) return invalid();
  QFile file(QString::fromUtf16(fileName.data(), static_cast<qsizetype>(fileName.size())));
  const std::string format = formatGuid.empty() ? std::string(kBmpFormatGuid) : formatGuid;
  if (encoderForFormat(format).empty()) return record(kGdiFileNotFound);
  if (!file.open(QIODevice::WriteOnly)) return record(kGdiWin32Error);
  return writeImage(*m_image, file, format, parameters);
}

// Returns the encoded bytes, or empty bytes on any failure, including an image whose format has no
// encoder.
std::vector<std::uint8_t> GdiImageBase::saveImageToStream(const std::string& formatGuid,
                                                          const std::vector<EncoderParameter>& parameters) const {
  if (!m_image) {
    invalid();
    return {};
  }
  const std::string format = formatGuid.empty() ? rawFormat() : formatGuid;
  if (encoderForFormat(format).empty()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!writeImage(*m_image, buffer, format, parameters)) return {};
  return {bytes.begin(), bytes.end()};
}

// Multi-frame saving is not supported; both calls record NotImplemented.
bool GdiImageBase::saveAdd(const std::vector<EncoderParameter>&) {
  return notImplemented();
}
bool GdiImageBase::saveAddImage(const GdiImageBase&, const std::vector<EncoderParameter>&) {
  return notImplemented();
}

// Needs a loaded image and an encoder that is currently available. JPEG reports one quality entry
// of type LongRange whose 8 bytes hold the low bound 0 and the high bound 100 (byte 4 is the low
// byte of the second long). Other encoders give an empty list with status Ok.
std::vector<EncoderParameter> GdiImageBase::encoderParameterList(const std::string& encoderGuid) const {
  if (!m_image) {
    invalid();
    return {};
  }
  bool known = false;
  for (const auto& e : imageEncoders()) known = known || e.classId == encoderGuid;
  if (!known) {
    record(kGdiFileNotFound);
    return {};
  }
  std::vector<EncoderParameter> native;
  if (encoderGuid == kJpegEncoderGuid) {
    EncoderParameter quality{kEncoderQualityGuid, 1, kValueTypeLongRange, std::vector<std::uint8_t>(8, 0)};
    quality.values[4] = 100;  // 0 .. 100
    native.push_back(quality);
  }
  // The size query and the list come as one block in the layer's layout; read it back.
  const auto block = serializeEncoderParameters(native);
  auto list = parseEncoderParameters(block);
  record(list ? kGdiOk : kGdiGenericError);
  return list.value_or(std::vector<EncoderParameter>{});
}

// Falls back to the memory-bitmap id when the source format is unknown, as it is for images built
// in memory.
std::string GdiImageBase::rawFormat() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  if (!m_image) return {};
  return m_rawFormat.empty() ? std::string(kMemoryBmpFormatGuid) : m_rawFormat;
}

// Pixel bounds with their origin at (0,0).
QRectF GdiImageBase::imageBounds() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? QRectF(0, 0, m_image->width(), m_image->height()) : QRectF();
}

QSizeF GdiImageBase::imageDimension() const {
  return imageBounds().size();
}

// Any loaded image reports 1; without one the result is 0 and the status InvalidParameter.
int GdiImageBase::imageType() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? 1 : 0;
}

unsigned GdiImageBase::width() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? static_cast<unsigned>(m_image->width()) : 0;
}

unsigned GdiImageBase::height() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? static_cast<unsigned>(m_image->height()) : 0;
}

// 3780 dots per metre reads as about 96.01; an unset resolution reads as 96.
float GdiImageBase::horizontalResolution() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? dpiOf(m_image->dotsPerMeterX()) : 0.0f;
}

float GdiImageBase::verticalResolution() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  return m_image ? dpiOf(m_image->dotsPerMeterY()) : 0.0f;
}

// A loaded image always carries 0x10; the other bits depend on alpha and the indexed format.
unsigned GdiImageBase::imageFlags() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  if (!m_image) return 0;
  unsigned flags = 0;
  if (m_image->hasAlphaChannel()) flags |= 0x2;  // has alpha
  if (m_image->format() == QImage::Format_Indexed8) flags |= 0x40000;
  return flags | 0x10;  // colour space RGB
}

// Formats not listed, such as premultiplied ARGB or grayscale, are reported as 32-bit ARGB.
int GdiImageBase::pixelFormat() const {
  record(m_image ? kGdiOk : kGdiInvalidParameter);
  if (!m_image) return 0;
  switch (m_image->format()) {
    case QImage::Format_RGB32:
      return kPixelFormat32bppRgb;
    case QImage::Format_RGB888:
      return kPixelFormat24bppRgb;
    case QImage::Format_Indexed8:
      return 0x30803;  // 8 bpp indexed
    default:
      return kPixelFormat32bppArgb;
  }
}

// A zero width or height becomes 120, and the aspect ratio is ignored: a 300×100 picture with
// (0,0) gives a stretched 120×120 thumbnail.
bool GdiImageBase::imageThumbnail(unsigned w, unsigned h, GdiImageBase& target) const {
  if (!m_image) return invalid();
  const int tw = w ? static_cast<int>(w) : 120;
  const int th = h ? static_cast<int>(h) : 120;
  target.m_image = std::make_unique<QImage>(m_image->scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return record(kGdiOk);
}

// Always exactly one dimension: time when the last decode saw a GIF, page otherwise.
std::vector<std::string> GdiImageBase::frameDimensionsList() const {
  if (!m_image) {
    invalid();
    return {};
  }
  record(kGdiOk);
  return {m_readerFormat == "gif" ? kFrameDimensionTimeGuid : kFrameDimensionPageGuid};
}

// The dimension id must equal the one frameDimensionsList reports. The count is read again from
// the retained bytes, and readers that cannot count are taken as having one frame.
unsigned GdiImageBase::frameCount(const std::string& dimensionGuid) const {
  const auto dims = frameDimensionsList();
  if (dims.empty()) return 0;
  if (dims.front() != dimensionGuid) {
    invalid();
    return 0;
  }
  if (!m_loadStream.handle()) return 1;  // made in memory: one frame
  const auto& block = *m_loadStream.handle();
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return static_cast<unsigned>(std::max(1, reader.imageCount()));
}

// The index must be below the frame count. An image built in memory has one frame, so index 0
// succeeds without change. Otherwise the frame is decoded again from the start, so index 3 of a
// five-frame GIF reads four frames.
bool GdiImageBase::selectActiveFrame(const std::string& dimensionGuid, unsigned index) {
  const unsigned count = frameCount(dimensionGuid);
  if (count == 0) return false;
  if (index >= count) return invalid();
  if (!m_loadStream.handle()) return record(kGdiOk);
  return decodeFrame(index);
}

// Image metadata properties are not supported; each of these four calls records NotImplemented.
std::vector<std::uint32_t> GdiImageBase::propertyIdList() const {
  notImplemented();
  return {};
}
bool GdiImageBase::propertyItem(std::uint32_t, std::vector<std::uint8_t>&) const {
  return notImplemented();
}
bool GdiImageBase::setPropertyItem(std::uint32_t, std::span<const std::uint8_t>) {
  return notImplemented();
}
bool GdiImageBase::removePropertyItem(std::uint32_t) {
  return notImplemented();
}

// Types 0..7: type % 4 gives the number of quarter turns of 90° passed to QTransform::rotate, and
// types 4..7 mirror horizontally after turning. Type 5, for example, turns once and then mirrors.
// A quarter turn of a 100×50 picture gives 50×100.
bool GdiImageBase::imageRotateFlip(int type) {
  if (!m_image) return invalid();
  if (type < 0 || type > 7) return invalid();
  QImage turned = m_image->transformed(QTransform().rotate(90.0 * (type % 4)));
  if (type >= 4) turned = turned.mirrored(true, false);
  *m_image = std::move(turned);
  return record(kGdiOk);
}

// Indexed images return their colour table; other images give an empty list with status Ok.
std::vector<Argb> GdiImageBase::imagePalette() const {
  if (!m_image) {
    invalid();
    return {};
  }
  record(kGdiOk);
  const auto table = m_image->colorTable();
  return {table.begin(), table.end()};
}

// Only 8-bit indexed images accept a palette, and the palette must not be empty.
bool GdiImageBase::setImagePalette(const std::vector<Argb>& palette) {
  if (!m_image || m_image->format() != QImage::Format_Indexed8 || palette.empty()) return invalid();
  m_image->setColorTable(QList<QRgb>(palette.begin(), palette.end()));
  return record(kGdiOk);
}

// ---- bitmaps ----

bool GdiBitmap::createFromFile(const std::string& fileName, bool) {
  // The second argument of each create call is ignored; loading goes through loadFile or loadBytes
  // like GdiImage.
  return loadFile(QString::fromStdString(fileName));
}
bool GdiBitmap::createFromFile(const std::u16string& fileName, bool) {
  return loadFile(QString::fromUtf16(fileName.data(), static_cast<qsizetype>(fileName.size())));
}
bool GdiBitmap::createFromStream(std::span<const std::uint8_t> bytes, bool) {
  return loadBytes(bytes);
}

// A blank 32-bit ARGB bitmap of w × h.
bool GdiBitmap::createFromScan0(int w, int h, int format) {
  return createFromScan0(w, h, 0, format, nullptr);
}

// Only the three pixel formats are accepted. The image starts filled with 0 (transparent black for
// ARGB) at 96 dpi, is marked as a memory bitmap, and drops any retained load bytes, so frame
// selection treats it as made in memory. A null QImage, when allocation fails, reports
// OutOfMemory.
bool GdiBitmap::createFromScan0(int w, int h, int stride, int format, const std::uint8_t* scan0) {
  if (w <= 0 || h <= 0) return invalid();
  QImage::Format qtFormat = QImage::Format_ARGB32;
  if (format == kPixelFormat32bppRgb)
    qtFormat = QImage::Format_RGB32;
  else if (format == kPixelFormat24bppRgb)
    qtFormat = QImage::Format_RGB888;
  else if (format != kPixelFormat32bppArgb)
    return invalid();
  QImage image(w, h, qtFormat);
  if (image.isNull()) return record(kGdiOutOfMemory);
  image.fill(0);
  setResolution96(image);
  if (scan0) {
    const int rowBytes = static_cast<int>(image.bytesPerLine());
    const int used = qtFormat == QImage::Format_RGB888 ? w * 3 : w * 4;
    // With source rows, the stride must cover the used bytes per row: w = 10 in 24-bit RGB uses 30
    // bytes, so a stride of 32 passes and 28 is rejected. Each row copies at most bytesPerLine
    // bytes.
    if (stride < used) return invalid();
    for (int y = 0; y < h; ++y)
      std::memcpy(image.scanLine(y), scan0 + static_cast<std::ptrdiff_t>(y) * stride,
                  static_cast<std::size_t>(std::min(used, rowBytes)));
  }
  m_image = std::make_unique<QImage>(std::move(image));
  m_rawFormat = kMemoryBmpFormatGuid;
  m_loadStream.release();
  return record(kGdiOk);
}

// The size comes from the arguments and the resolution from the graphics target: 96.012 dpi
// becomes round(96.012 / 0.0254) = 3780 dots per metre.
bool GdiBitmap::createFromGraphics(int w, int h, const GdiGraphics& graphics) {
  if (!graphics.handle()) return invalid();
  if (!createFromScan0(w, h)) return false;
  m_image->setDotsPerMeterX(static_cast<int>(std::lround(graphics.dpiX() / 0.0254)));
  m_image->setDotsPerMeterY(static_cast<int>(std::lround(graphics.dpiY() / 0.0254)));
  return record(kGdiOk);
}

// Native handle conversions are not supported; each call records NotImplemented and returns false
// or 0.
bool GdiBitmap::createFromGdiDib(const void*, const void*) {
  return notImplemented();
}
bool GdiBitmap::createFromHbitmap(std::uintptr_t, std::uintptr_t) {
  return notImplemented();
}
bool GdiBitmap::createFromHicon(std::uintptr_t) {
  return notImplemented();
}
bool GdiBitmap::createFromResource(std::uintptr_t, const std::string&) {
  return notImplemented();
}
std::uintptr_t GdiBitmap::createHbitmapFromBitmap(Argb) const {
  notImplemented();
  return 0;
}
std::uintptr_t GdiBitmap::createHiconFromBitmap() const {
  notImplemented();
  return 0;
}

// The area is rounded to whole pixels and must be non-empty and lie inside the image: on a 100×50
// image, (90,0,20,10) is rejected. The copy is converted to the requested format, and any other
// format fails.
bool GdiBitmap::cloneBitmapArea(const QRectF& area, int format, GdiBitmap& target) const {
  if (!m_image) return invalid();
  const QRect r = area.toRect();
  if (r.isEmpty() || !m_image->rect().contains(r)) return invalid();
  QImage part = m_image->copy(r);
  if (format == kPixelFormat32bppArgb)
    part = part.convertToFormat(QImage::Format_ARGB32);
  else if (format == kPixelFormat32bppRgb)
    part = part.convertToFormat(QImage::Format_RGB32);
  else if (format == kPixelFormat24bppRgb)
    part = part.convertToFormat(QImage::Format_RGB888);
  else
    return invalid();
  target.m_image = std::make_unique<QImage>(std::move(part));
  target.m_rawFormat = kMemoryBmpFormatGuid;
  return record(kGdiOk);
}

// Converts to ARGB32 first, so the caller always sees 4 bytes per pixel. The pointer leads into
// the image's own pixels and is valid until the image changes; unlockBits only reports status,
// because writes have already landed.
std::uint8_t* GdiBitmap::lockBits(int* stride) {
  if (!m_image) {
    invalid();
    return nullptr;
  }
  if (m_image->format() != QImage::Format_ARGB32) *m_image = m_image->convertToFormat(QImage::Format_ARGB32);
  if (stride) *stride = static_cast<int>(m_image->bytesPerLine());
  record(kGdiOk);
  return m_image->bits();
}

bool GdiBitmap::unlockBits() {
  return record(m_image ? kGdiOk : kGdiInvalidParameter);
}

// QImage::valid checks the bounds. RGB formats return alpha 0xFF.
Argb GdiBitmap::getPixel(int x, int y) const {
  if (!m_image || !m_image->valid(x, y)) {
    invalid();
    return 0;
  }
  record(kGdiOk);
  return m_image->pixel(x, y);
}

// Converts to ARGB32 first so the written alpha is kept.
bool GdiBitmap::setPixel(int x, int y, Argb color) {
  if (!m_image || !m_image->valid(x, y)) return invalid();
  if (m_image->format() != QImage::Format_ARGB32) *m_image = m_image->convertToFormat(QImage::Format_ARGB32);
  m_image->setPixel(x, y, color);
  return record(kGdiOk);
}

// Both values must be positive; NaN fails the > 0 test. 96 dpi becomes round(96 / 0.0254) = 3780
// dots per metre.
bool GdiBitmap::setResolution(float dpiX, float dpiY) {
  if (!m_image || !(dpiX > 0) || !(dpiY > 0)) return invalid();
  m_image->setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
  m_image->setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
  return record(kGdiOk);
}

// Builds a new bitmap the size of the turned bounding box, or of `size` when one is given. It
// copies the source's resolution, optionally clears the bitmap and sets interpolation, then draws
// the source through a world transform that turns it about the box's centre. The result replaces
// the target's image.
bool GdiBitmap::rotateInto(float angle, GdiBitmap& target, std::optional<Argb> background,
                           std::optional<int> interpolation, std::optional<QSize> size) const {
  if (!m_image) return invalid();
  const int w = m_image->width();
  const int h = m_image->height();
  double boxW = 0, boxH = 0;
  if (size) {
    boxW = size->width();
    boxH = size->height();
  } else {
    // The bounding box of the turned rectangle, measured between the centres of its corner
    // pixels (so a 100 × 50 picture turned a quarter gives 49 × 99).
    const double theta = std::trunc(angle) * 3.1415926535 / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    const double a = (w - 1) / 2.0, b = (h - 1) / 2.0;
    auto rx = [&](double x, double y) { return x * c + y * s; };
    auto ry = [&](double x, double y) { return -x * s + y * c; };
    boxW = std::max(std::abs(rx(a, b) - rx(-a, -b)), std::abs(rx(a, -b) - rx(-a, b)));
    boxH = std::max(std::abs(ry(a, b) - ry(-a, -b)), std::abs(ry(a, -b) - ry(-a, b)));
  }
  GdiBitmap made;
  // The box size is truncated to integers, so a 1×1 picture gives a 0×0 box, which createFromScan0
  // rejects with InvalidParameter.
  if (!made.createFromScan0(static_cast<int>(boxW), static_cast<int>(boxH))) return false;
  made.m_image->setDotsPerMeterX(m_image->dotsPerMeterX());
  made.m_image->setDotsPerMeterY(m_image->dotsPerMeterY());
  GdiGraphics graphics;
  if (!graphics.imageGraphicsContext(made)) return false;
  if (background && !graphics.graphicsClear(*background)) return false;
  if (interpolation && !graphics.setInterpolationMode(*interpolation)) return false;
  // W and H are the integer box size. The three steps around the rotation turn about the box
  // centre, and the last translation, (W − w)/2 and (H − h)/2, sets the source's centre on it; for
  // 100×50 turned a quarter that is (−25.5, 24.5).
  const double W = static_cast<int>(boxW), H = static_cast<int>(boxH);
  graphics.translateWorldTransform(static_cast<float>(W / 2), static_cast<float>(H / 2));
  graphics.rotateWorldTransform(angle);
  graphics.translateWorldTransform(static_cast<float>(-W / 2), static_cast<float>(-H / 2));
  graphics.translateWorldTransform(static_cast<float>((W - w) / 2), static_cast<float>((H - h) / 2));
  if (!graphics.drawImage(*this, QPointF(0, 0))) return false;
  graphics.resetWorldTransform();
  // The painter is ended before the image is moved out of `made`, so nothing is still painting on
  // it.
  graphics.destroy();
  target.m_image = std::move(made.m_image);
  target.m_rawFormat = kMemoryBmpFormatGuid;
  target.m_loadStream.release();
  return record(kGdiOk);
}

// Same loading path as GdiBitmap; the bool argument is ignored.
bool GdiImage::loadFromFile(const std::string& fileName, bool) {
  return loadFile(QString::fromStdString(fileName));
}
bool GdiImage::loadFromFile(const std::u16string& fileName, bool) {
  return loadFile(QString::fromUtf16(fileName.data(), static_cast<qsizetype>(fileName.size())));
}
bool GdiImage::loadFromStream(std::span<const std::uint8_t> bytes, bool) {
  return loadBytes(bytes);
}

// ---- image attributes ----

ColorMatrix identityColorMatrix() {
  // Ones on the diagonal of the 5×5 matrix. Row 4 is the offset that apply adds, and column 4 is
  // never read.
  ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
  return m;
}

// Must be called before any setter; setters on attributes that were never created answer
// InvalidParameter. The wrap mode is not reset here.
bool GdiImageAttributes::createImageAttributes() {
  resetImageAttributes();
  m_created = true;
  return record(kGdiOk);
}

// Copies every field, including the created flag, so the target can be changed at once.
bool GdiImageAttributes::cloneImageAttributes(GdiImageAttributes& target) const {
  if (!m_created) return invalid();
  target = *this;
  return record(kGdiOk);
}

// Removes only the colour matrix; the other adjustments stay.
bool GdiImageAttributes::setImageAttributesToIdentity() {
  if (!m_created) return invalid();
  m_matrix.reset();
  return record(kGdiOk);
}

bool GdiImageAttributes::resetImageAttributes() {
  m_noOp = false;
  m_threshold.reset();
  m_gamma.reset();
  m_colorKeys.reset();
  m_remap.clear();
  m_matrix.reset();
  return record(kGdiOk);
}

// The threshold must lie in 0..1 even when disabling.
bool GdiImageAttributes::setThreshold(bool enable, float threshold) {
  if (!m_created || threshold < 0 || threshold > 1) return invalid();
  m_threshold = enable ? std::optional<float>(threshold) : std::nullopt;
  return record(kGdiOk);
}

bool GdiImageAttributes::setNoOp(bool enable) {
  if (!m_created) return invalid();
  m_noOp = enable;
  return record(kGdiOk);
}

// A positive gamma is required only when enabling.
bool GdiImageAttributes::setGamma(bool enable, float gamma) {
  if (!m_created || (enable && !(gamma > 0))) return invalid();
  m_gamma = enable ? std::optional<float>(gamma) : std::nullopt;
  return record(kGdiOk);
}

// The range is inclusive on each colour channel; alpha is not compared (see apply).
bool GdiImageAttributes::setColorKeys(bool enable, Argb low, Argb high) {
  if (!m_created) return invalid();
  m_colorKeys = enable ? std::optional<std::pair<Argb, Argb>>({low, high}) : std::nullopt;
  return record(kGdiOk);
}

bool GdiImageAttributes::setOutputChannel(bool, int) {
  return notImplemented();
}
bool GdiImageAttributes::setOutputChannelColorProfile(bool, const std::string&) {
  return notImplemented();
}

// Enabling with an empty map is rejected, and disabling clears the table.
bool GdiImageAttributes::setRemapTable(bool enable, const std::vector<std::pair<Argb, Argb>>& map) {
  if (!m_created || (enable && map.empty())) return invalid();
  m_remap = enable ? map : std::vector<std::pair<Argb, Argb>>{};
  return record(kGdiOk);
}

// Only the mode is kept; the colour and clamp arguments are not stored.
bool GdiImageAttributes::setWrapMode(WrapMode mode, Argb, bool) {
  if (!m_created) return invalid();
  m_wrap = mode;
  return record(kGdiOk);
}

bool GdiImageAttributes::adjustedPalette(std::vector<Argb>&) const {
  return notImplemented();
}

bool GdiImageAttributes::setColorMatrix(bool enable, const ColorMatrix& matrix) {
  if (!m_created) return invalid();
  m_matrix = enable ? std::optional<ColorMatrix>(matrix) : std::nullopt;
  return record(kGdiOk);
}

// Always returns an ARGB32 copy, even when nothing applies. Per pixel the order is remap, colour
// key, colour matrix, threshold, then gamma.
QImage GdiImageAttributes::apply(const QImage& image) const {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  if (m_noOp) return out;
  const bool any = !m_remap.empty() || m_colorKeys || m_matrix || m_threshold || m_gamma;
  if (!any) return out;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      QRgb px = row[x];
      // Compares the full ARGB value, alpha included, so 0x80FF0000 does not match 0xFFFF0000. The
      // first matching pair wins.
      for (const auto& [from, to] : m_remap) {
        if (px == from) {
          px = to;
          break;
        }
      }
      if (m_colorKeys) {
        const auto [lo, hi] = *m_colorKeys;
        auto within = [&](int shift) {
          const unsigned v = (px >> shift) & 0xFF;
          return v >= ((lo >> shift) & 0xFF) && v <= ((hi >> shift) & 0xFF);
        };
        // A keyed pixel becomes fully transparent black and skips every later step.
        if (within(16) && within(8) && within(0)) {
          row[x] = 0;
          continue;
        }
      }
      float c[4] = {qRed(px) / 255.0f, qGreen(px) / 255.0f, qBlue(px) / 255.0f, qAlpha(px) / 255.0f};
      // The row vector (r, g, b, a) times the upper 4×4, plus row 4, with each result clamped to
      // 0..1. For opacity, m[3][3] = 0.5 takes alpha 255 to 0.5, which becomes lround(127.5) =
      // 128.
      if (m_matrix) {
        float o[4];
        for (std::size_t j = 0; j < 4; ++j) {
          float v = (*m_matrix)[4][j];
          for (std::size_t i = 0; i < 4; ++i) v += c[i] * (*m_matrix)[i][j];
          o[j] = std::clamp(v, 0.0f, 1.0f);
        }
        std::copy(o, o + 4, c);
      }
      // Threshold and gamma act on the colour channels only; alpha passes through. Threshold sends
      // a channel above the limit to 1 and anything else to 0.
      for (int i = 0; i < 3; ++i) {
        if (m_threshold) c[i] = c[i] > *m_threshold ? 1.0f : 0.0f;
        if (m_gamma) c[i] = std::pow(c[i], *m_gamma);
      }
      auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      row[x] = qRgba(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
    }
  }
  return out;
}

// ---- texture brushes ----

bool GdiTextureBrush::cloneBrush(GdiTextureBrush& target) const {
  // Copies the brush, the texture picture and the wrap mode.
  if (!m_brush) return invalid();
  target.m_brush = std::make_unique<QBrush>(*m_brush);
  target.m_texture = m_texture;
  target.m_wrap = m_wrap;
  return record(kGdiOk);
}

// A texture brush reports type 2; without a brush the result is 0 with InvalidParameter.
int GdiTextureBrush::brushType() const {
  record(m_brush ? kGdiOk : kGdiInvalidParameter);
  return m_brush ? 2 : 0;
}

// The picture is copied into m_texture and the brush is built from that copy, so later changes to
// the source image do not reach the brush. The wrap mode is recorded next to it.
bool GdiTextureBrush::createTexture(const GdiImageBase& image, WrapMode mode) {
  if (!image.handle() || image.handle()->isNull()) return invalid();
  m_texture = *image.handle();
  m_wrap = mode;
  m_brush = std::make_unique<QBrush>(m_texture);
  return record(kGdiOk);
}

// The area is rounded to whole pixels and must be non-empty and inside the image; only that part
// becomes the texture.
bool GdiTextureBrush::createTexture2(const GdiImageBase& image, WrapMode mode, const QRectF& area) {
  if (!image.handle() || !image.handle()->rect().contains(area.toRect()) || area.isEmpty()) return invalid();
  m_texture = image.handle()->copy(area.toRect());
  m_wrap = mode;
  m_brush = std::make_unique<QBrush>(m_texture);
  return record(kGdiOk);
}

// Always tiles. The attributes are applied once to the cut texture and the brush is rebuilt from
// the result, so later changes to the attributes do not reach it.
bool GdiTextureBrush::createTextureIA(const GdiImageBase& image, const GdiImageAttributes* attributes,
                                      const QRectF& area) {
  if (!createTexture2(image, WrapMode::Tile, area)) return false;
  if (attributes) {
    m_texture = attributes->apply(m_texture);
    m_brush = std::make_unique<QBrush>(m_texture);
  }
  return record(kGdiOk);
}

bool GdiTextureBrush::textureTransform(QTransform& matrix) const {
  if (!m_brush) return invalid();
  matrix = m_brush->transform();
  return record(kGdiOk);
}

// A transform that cannot be inverted, such as a zero scale, is rejected, and the old one stays.
bool GdiTextureBrush::setTextureTransform(const QTransform& matrix) {
  if (!m_brush || !matrix.isInvertible()) return invalid();
  m_brush->setTransform(matrix);
  return record(kGdiOk);
}

bool GdiTextureBrush::resetTextureTransform() {
  return setTextureTransform(QTransform());
}
// The translate, scale and rotate helpers below all pass through here, so they share its checks
// and the order rules of `multiplied`.
bool GdiTextureBrush::multiplyTextureTransform(const QTransform& m, MatrixOrder order) {
  if (!m_brush) return invalid();
  return setTextureTransform(multiplied(m_brush->transform(), m, order));
}
bool GdiTextureBrush::translateTextureTransform(float dx, float dy, MatrixOrder order) {
  return multiplyTextureTransform(QTransform::fromTranslate(dx, dy), order);
}
bool GdiTextureBrush::scaleTextureTransform(float sx, float sy, MatrixOrder order) {
  return multiplyTextureTransform(QTransform::fromScale(sx, sy), order);
}
bool GdiTextureBrush::rotateTextureTransform(float angle, MatrixOrder order) {
  return multiplyTextureTransform(QTransform().rotate(angle), order);
}
// Three steps, each with the default order: translate to p, apply the scale or rotation, translate
// back.
bool GdiTextureBrush::scaleTextureTransformAt(float sx, float sy, QPointF p) {
  return translateTextureTransform(static_cast<float>(p.x()), static_cast<float>(p.y())) &&
         scaleTextureTransform(sx, sy) &&
         translateTextureTransform(static_cast<float>(-p.x()), static_cast<float>(-p.y()));
}
bool GdiTextureBrush::rotateTextureTransformAt(float angle, QPointF p) {
  return translateTextureTransform(static_cast<float>(p.x()), static_cast<float>(p.y())) &&
         rotateTextureTransform(angle) &&
         translateTextureTransform(static_cast<float>(-p.x()), static_cast<float>(-p.y()));
}

// Returns the stored mode even without a brush, together with InvalidParameter.
WrapMode GdiTextureBrush::textureWrapMode() const {
  record(m_brush ? kGdiOk : kGdiInvalidParameter);
  return m_wrap;
}

bool GdiTextureBrush::setTextureWrapMode(WrapMode mode) {
  if (!m_brush) return invalid();
  m_wrap = mode;
  return record(kGdiOk);
}

// The target receives a new copy of the texture picture and owns it.
bool GdiTextureBrush::textureImage(GdiBitmap& target) const {
  if (!m_brush) return invalid();
  target.setHandle(new QImage(m_texture));
  return record(kGdiOk);
}

// ---- paths ----

QPainterPath& GdiPath::path() {
  return *m_path;
}

// Winding maps to Qt's winding fill and everything else to odd-even. The first figure added
// afterwards starts with a move.
bool GdiPath::createPath(FillMode mode) {
  m_path = std::make_unique<QPainterPath>();
  m_path->setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  m_startNewFigure = true;
  return record(kGdiOk);
}

// Type codes, low three bits: 0 starts a figure, 1 adds a line, 3 starts a Bézier that uses three
// points. Bit 0x80 closes the figure after that point; for a Bézier it is read from the last of
// its three. {0, 1, 1|0x80} gives move, line, line, close. The path is built apart from m_path, so
// bad input leaves the old path untouched.
bool GdiPath::createPath2(const std::vector<QPointF>& points, const std::vector<std::uint8_t>& types, FillMode mode) {
  if (points.empty() || points.size() != types.size() || (types[0] & 0x07) != 0) return invalid();
  QPainterPath p;
  p.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  for (std::size_t i = 0; i < points.size(); ++i) {
    switch (types[i] & 0x07) {
      case 0:
        p.moveTo(points[i]);
        break;
      case 1:
        p.lineTo(points[i]);
        break;
      case 3:
        if (i + 2 >= points.size()) return invalid();
        p.cubicTo(points[i], points[i + 1], points[i + 2]);
        i += 2;
        break;
      default:
        return invalid();
    }
    if (types[i] & 0x80) p.closeSubpath();
  }
  m_path = std::make_unique<QPainterPath>(p);
  m_startNewFigure = true;
  return record(kGdiOk);
}

bool GdiPath::clonePath(GdiPath& target) const {
  if (!m_path) return invalid();
  target.m_path = std::make_unique<QPainterPath>(*m_path);
  target.m_startNewFigure = m_startNewFigure;
  return record(kGdiOk);
}

// Keeps the fill rule; only the figures are removed.
bool GdiPath::resetPath() {
  if (!m_path) return invalid();
  const auto rule = m_path->fillRule();
  *m_path = QPainterPath();
  m_path->setFillRule(rule);
  m_startNewFigure = true;
  return record(kGdiOk);
}

FillMode GdiPath::pathFillMode() const {
  record(m_path ? kGdiOk : kGdiInvalidParameter);
  return m_path && m_path->fillRule() == Qt::WindingFill ? FillMode::Winding : FillMode::Alternate;
}

bool GdiPath::setPathFillMode(FillMode mode) {
  if (!m_path) return invalid();
  m_path->setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  return record(kGdiOk);
}

// Counts Qt elements, and a cubic counts as three, matching the layer's three points per Bézier.
int GdiPath::pointCount() const {
  record(m_path ? kGdiOk : kGdiInvalidParameter);
  return m_path ? m_path->elementCount() : 0;
}

std::vector<QPointF> GdiPath::pathPoints() const {
  std::vector<QPointF> points;
  if (!m_path) {
    invalid();
    return points;
  }
  for (int i = 0; i < m_path->elementCount(); ++i) points.emplace_back(m_path->elementAt(i));
  record(kGdiOk);
  return points;
}

// Every element that is neither a move nor a line, meaning curve elements and their control data,
// is reported as 3. No 0x80 close marks are produced.
std::vector<std::uint8_t> GdiPath::pathTypes() const {
  std::vector<std::uint8_t> types;
  if (!m_path) {
    invalid();
    return types;
  }
  for (int i = 0; i < m_path->elementCount(); ++i) {
    const auto e = m_path->elementAt(i);
    types.push_back(e.isMoveTo() ? 0 : e.isLineTo() ? 1 : 3);
  }
  record(kGdiOk);
  return types;
}

// The next addition begins with a move instead of joining the open figure.
bool GdiPath::startPathFigure() {
  if (!m_path) return invalid();
  m_startNewFigure = true;
  return record(kGdiOk);
}

bool GdiPath::closePathFigure() {
  if (!m_path) return invalid();
  m_path->closeSubpath();
  m_startNewFigure = true;
  return record(kGdiOk);
}

// Closes only the open figure, exactly as closePathFigure does.
bool GdiPath::closePathFigures() {
  return closePathFigure();
}
bool GdiPath::setPathMarker() {
  return notImplemented();
}
bool GdiPath::clearPathMarkers() {
  return notImplemented();
}

bool GdiPath::reversePath() {
  if (!m_path) return invalid();
  *m_path = m_path->toReversed();
  return record(kGdiOk);
}

// An empty path reports InvalidParameter but still returns Qt's current position.
QPointF GdiPath::pathLastPoint() const {
  record(m_path && !m_path->isEmpty() ? kGdiOk : kGdiInvalidParameter);
  return m_path ? m_path->currentPosition() : QPointF();
}

namespace {
// Opens the figure at `start`: a fresh figure, or a line from where the open one ended.
void connectTo(QPainterPath& path, bool& startNew, QPointF start) {
  // Joins consecutive additions. addPathLine from (0,0) to (10,0) followed by one from (20,0) to
  // (30,0), with no startPathFigure between them, adds a line from (10,0) to (20,0).
  if (startNew || path.elementCount() == 0)
    path.moveTo(start);
  else
    path.lineTo(start);
  startNew = false;
}
}  // namespace

bool GdiPath::addPathLine(QPointF from, QPointF to) {
  return addPathLine2({from, to});
}

// A single point is allowed; it only opens or extends the figure at that point.
bool GdiPath::addPathLine2(const std::vector<QPointF>& points) {
  if (!m_path || points.empty()) return invalid();
  connectTo(*m_path, m_startNewFigure, points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) m_path->lineTo(points[i]);
  return record(kGdiOk);
}

// Angles are in degrees. The probe path finds where the arc starts without touching m_path. Start
// 0 with sweep 90 on the box (0,0,100,100) runs from (100,50) to (50,100).
bool GdiPath::addPathArc(const QRectF& box, float startAngle, float sweepAngle) {
  // A flat box (a corner of a very low rectangle) gives a straight piece, not an error.
  if (!m_path || box.width() < 0 || box.height() < 0) return invalid();
  // Qt counts angles the other way round.
  QPainterPath probe;
  probe.arcMoveTo(box, -startAngle);
  connectTo(*m_path, m_startNewFigure, probe.currentPosition());
  m_path->arcTo(box, -startAngle, -sweepAngle);
  return record(kGdiOk);
}

bool GdiPath::addPathBezier(QPointF p1, QPointF c1, QPointF c2, QPointF p2) {
  return addPathBeziers({p1, c1, c2, p2});
}

bool GdiPath::addPathBeziers(const std::vector<QPointF>& points) {
  // Needs 4, 7, 10, … points; after the first, each group of three is control, control, end point.
  if (!m_path || points.size() < 4 || (points.size() - 1) % 3 != 0) return invalid();
  connectTo(*m_path, m_startNewFigure, points[0]);
  for (std::size_t i = 1; i + 2 < points.size(); i += 3) m_path->cubicTo(points[i], points[i + 1], points[i + 2]);
  return record(kGdiOk);
}

// The figure stays open, so the next addition joins it. connectPath continues from points[0],
// where connectTo has just placed the figure.
bool GdiPath::addPathCurve(const std::vector<QPointF>& points, float tension) {
  if (!m_path || points.size() < 2 || tension < 0) return invalid();
  const QPainterPath curve = curvePath(points, tension, false);
  connectTo(*m_path, m_startNewFigure, points[0]);
  m_path->connectPath(curve);
  return record(kGdiOk);
}

// A closed curve is always a figure of its own and needs at least three points.
bool GdiPath::addPathClosedCurve(const std::vector<QPointF>& points, float tension) {
  if (!m_path || points.size() < 3 || tension < 0) return invalid();
  m_path->addPath(curvePath(points, tension, true));
  m_startNewFigure = true;
  return record(kGdiOk);
}

bool GdiPath::addPathRectangle(const QRectF& rect) {
  return addPathRectangles({rect});
}

// Each rectangle is a separate closed figure.
bool GdiPath::addPathRectangles(const std::vector<QRectF>& rects) {
  if (!m_path || rects.empty()) return invalid();
  for (const auto& r : rects) m_path->addRect(r);
  m_startNewFigure = true;
  return record(kGdiOk);
}

bool GdiPath::addPathEllipse(const QRectF& box) {
  if (!m_path) return invalid();
  m_path->addEllipse(box);
  m_startNewFigure = true;
  return record(kGdiOk);
}

// From the box centre along the arc and back, as a closed figure; the box must have positive size.
bool GdiPath::addPathPie(const QRectF& box, float startAngle, float sweepAngle) {
  if (!m_path || box.width() <= 0 || box.height() <= 0) return invalid();
  m_path->moveTo(box.center());
  m_path->arcTo(box, -startAngle, -sweepAngle);
  m_path->closeSubpath();
  m_startNewFigure = true;
  return record(kGdiOk);
}

// A closed figure of its own; at least three points.
bool GdiPath::addPathPolygon(const std::vector<QPointF>& points) {
  if (!m_path || points.size() < 3) return invalid();
  m_path->addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
  m_path->closeSubpath();
  m_startNewFigure = true;
  return record(kGdiOk);
}

// `connect` joins the other path only while the current figure is open. Either way, the next
// addition starts a new figure.
bool GdiPath::addPathPath(const GdiPath& other, bool connect) {
  if (!m_path || !other.m_path) return invalid();
  if (connect && !m_startNewFigure)
    m_path->connectPath(*other.m_path);
  else
    m_path->addPath(*other.m_path);
  m_startNewFigure = true;
  return record(kGdiOk);
}

// The text starts at the layout's top-left with its baseline one ascent lower. The layout's size
// is not used and no wrapping happens.
bool GdiPath::addPathString(const std::string& text, const QFont& font, const QRectF& layout) {
  if (!m_path) return invalid();
  const QFontMetricsF metrics(font);
  m_path->addText(layout.topLeft() + QPointF(0, metrics.ascent()), font, QString::fromStdString(text));
  m_startNewFigure = true;
  return record(kGdiOk);
}

// The percentage is clamped to 1..100, and each corner box is that share of the size, truncated:
// 200×100 at 10 % gives 20×10 corners. Four quarter arcs run from the top-right corner clockwise,
// each joined to the last by a line, and the figure is then closed. If a figure was open, the
// first arc joins it.
bool GdiPath::addRoundRectangle(float x, float y, float width, float height, int cornerPercent) {
  const int c = std::clamp(cornerPercent, 1, 100);
  const float cw = std::trunc(width * static_cast<float>(c) / 100.0f);
  const float ch = std::trunc(height * static_cast<float>(c) / 100.0f);
  return addPathArc(QRectF(x + width - cw, y, cw, ch), 270, 90) &&
         addPathArc(QRectF(x + width - cw, y + height - ch, cw, ch), 0, 90) &&
         addPathArc(QRectF(x, y + height - ch, cw, ch), 90, 90) && addPathArc(QRectF(x, y, cw, ch), 180, 90) &&
         closePathFigure();
}

// Maps every point of the path through the matrix, including its curves.
bool GdiPath::transformPath(const QTransform& matrix) {
  if (!m_path) return invalid();
  *m_path = matrix.map(*m_path);
  return record(kGdiOk);
}

// The flatness argument is not used; Qt chooses how finely curves are split. The fill rule is
// kept.
bool GdiPath::flattenPath(const QTransform& matrix, float) {
  if (!m_path) return invalid();
  QPainterPath flat;
  flat.setFillRule(m_path->fillRule());
  for (const auto& polygon : m_path->toSubpathPolygons(matrix)) flat.addPolygon(polygon);
  *m_path = flat;
  return record(kGdiOk);
}

// Replaces the path with the outline of its stroke, taken after the matrix is applied, using the
// pen's Qt form (qtPen scales the width). The result fills with the winding rule.
bool GdiPath::widenPath(const GdiPen& pen, const QTransform& matrix) {
  if (!m_path || !pen.handle()) return invalid();
  QPainterPathStroker stroker(pen.qtPen());
  *m_path = stroker.createStroke(matrix.map(*m_path));
  m_path->setFillRule(Qt::WindingFill);
  return record(kGdiOk);
}

// Simplifying merges overlapping figures into a single outline.
bool GdiPath::windingModeOutline() {
  if (!m_path) return invalid();
  *m_path = m_path->simplified();
  return record(kGdiOk);
}

bool GdiPath::warpPath(const std::vector<QPointF>&, const QRectF&) {
  return notImplemented();
}

// With a pen, the bounds cover both the stroke and the filled area.
QRectF GdiPath::pathWorldBounds(const GdiPen* pen) const {
  if (!m_path) {
    invalid();
    return {};
  }
  record(kGdiOk);
  if (pen && pen->handle())
    return QPainterPathStroker(pen->qtPen()).createStroke(*m_path).united(*m_path).boundingRect();
  return m_path->boundingRect();
}

// invalid() already returns false; `&& false` only makes the false result explicit.
bool GdiPath::isVisiblePathPoint(QPointF point) const {
  if (!m_path) return invalid() && false;
  record(kGdiOk);
  return m_path->contains(point);
}

// The point is tested against the stroke's outline for the pen, not against the filled area.
bool GdiPath::isOutlineVisiblePathPoint(QPointF point, const GdiPen& pen) const {
  if (!m_path || !pen.handle()) return invalid() && false;
  record(kGdiOk);
  return QPainterPathStroker(pen.qtPen()).createStroke(*m_path).contains(point);
}

// ---- regions ----

bool GdiRegion::createRegion() {
  // A new region covers the whole kInfinite rectangle.
  m_area = std::make_unique<QPainterPath>(rectPath(kInfinite));
  return record(kGdiOk);
}

// Normalising accepts negative sizes: (10,10,−5,−5) becomes (5,5,5,5).
bool GdiRegion::createRegionRect(const QRectF& rect) {
  m_area = std::make_unique<QPainterPath>(rectPath(rect.normalized()));
  return record(kGdiOk);
}

// Copies the path, fill rule included.
bool GdiRegion::createRegionPath(const GdiPath& path) {
  if (!path.handle()) return invalid();
  m_area = std::make_unique<QPainterPath>(*path.handle());
  return record(kGdiOk);
}

bool GdiRegion::createRegionHrgn(std::uintptr_t) {
  return notImplemented();
}
bool GdiRegion::createRegionRgnData(std::span<const std::uint8_t>) {
  return notImplemented();
}

bool GdiRegion::cloneRegion(GdiRegion& target) const {
  if (!m_area) return invalid();
  target.m_area = std::make_unique<QPainterPath>(*m_area);
  return record(kGdiOk);
}

bool GdiRegion::setInfinite() {
  if (!m_area) return invalid();
  *m_area = rectPath(kInfinite);
  return record(kGdiOk);
}

bool GdiRegion::setEmpty() {
  if (!m_area) return invalid();
  *m_area = QPainterPath();
  return record(kGdiOk);
}

bool GdiRegion::combine(const QPainterPath& other, CombineMode mode) {
  if (!m_area) return invalid();
  *m_area = combined(*m_area, other, mode);
  return record(kGdiOk);
}

bool GdiRegion::combineRegionRect(const QRectF& rect, CombineMode mode) {
  return combine(rectPath(rect.normalized()), mode);
}
bool GdiRegion::combineRegionRegion(const GdiRegion& other, CombineMode mode) {
  if (!other.m_area) return invalid();
  return combine(*other.m_area, mode);
}
bool GdiRegion::combineRegionPath(const GdiPath& path, CombineMode mode) {
  if (!path.handle()) return invalid();
  return combine(*path.handle(), mode);
}

bool GdiRegion::translateRegion(float dx, float dy) {
  if (!m_area) return invalid();
  m_area->translate(dx, dy);
  return record(kGdiOk);
}

bool GdiRegion::transformRegion(const QTransform& matrix) {
  if (!m_area) return invalid();
  *m_area = matrix.map(*m_area);
  return record(kGdiOk);
}

// A region without area returns a null rectangle; an infinite region returns kInfinite.
QRectF GdiRegion::regionBounds() const {
  if (!m_area) {
    invalid();
    return {};
  }
  record(kGdiOk);
  return hasArea(*m_area) ? m_area->simplified().boundingRect() : QRectF();
}

std::vector<std::uint8_t> GdiRegion::regionData() const {
  notImplemented();
  return {};
}

std::uintptr_t GdiRegion::regionHrgn() const {
  notImplemented();
  return 0;
}

// Judged by hasArea, so a region made only of lines counts as empty.
bool GdiRegion::isEmptyRegion() const {
  if (!m_area) return invalid() && false;
  record(kGdiOk);
  return !hasArea(*m_area);
}

// The test shrinks kInfinite by one unit on each side, so only a region that covers that whole
// rectangle counts as infinite.
bool GdiRegion::isInfiniteRegion() const {
  if (!m_area) return invalid() && false;
  record(kGdiOk);
  return m_area->contains(kInfinite.adjusted(1, 1, -1, -1));
}

// Two regions are equal when neither minus the other leaves any area, whatever steps built them.
bool GdiRegion::isEqualRegion(const GdiRegion& other) const {
  if (!m_area || !other.m_area) return invalid() && false;
  record(kGdiOk);
  return !hasArea(m_area->subtracted(*other.m_area)) && !hasArea(other.m_area->subtracted(*m_area));
}

bool GdiRegion::isVisibleRegionPoint(QPointF point) const {
  if (!m_area) return invalid() && false;
  record(kGdiOk);
  return m_area->contains(point);
}

// True when the rectangle touches the region at all, not only when the region contains it.
bool GdiRegion::isVisibleRegionRect(const QRectF& rect) const {
  if (!m_area) return invalid() && false;
  record(kGdiOk);
  return m_area->intersects(rect);
}

// The area is turned into fill polygons under the matrix, rounded to integer polygons and united
// into a QRegion; its rectangles are the scans, and regionScansCount counts them.
std::vector<QRect> GdiRegion::regionScans(const QTransform& matrix) const {
  if (!m_area) {
    invalid();
    return {};
  }
  record(kGdiOk);
  QRegion region;
  for (const auto& polygon : m_area->toFillPolygons(matrix))
    region = region.united(QRegion(polygon.toPolygon(), m_area->fillRule()));
  return {region.begin(), region.end()};
}

int GdiRegion::regionScansCount(const QTransform& matrix) const {
  return static_cast<int>(regionScans(matrix).size());
}

// ---- pens ----

bool GdiPen::createPen1(Argb color, float width, int unit) {
  // The width must not be negative. A new pen is solid with flat caps and miter joins; the brush
  // fill and the transform are reset.
  if (width < 0) return invalid();
  m_pen = std::make_unique<QPen>(QColor::fromRgba(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  m_unit = unit;
  m_brush.reset();
  m_start = m_end = m_dashCap = LineCap::Flat;
  m_transform.reset();
  return record(kGdiOk);
}

// Builds a black pen first, then gives it the brush as its fill.
bool GdiPen::createPen2(const GdiTextureBrush& brush, float width, int unit) {
  if (!brush.handle()) return invalid();
  if (!createPen1(0xFF000000, width, unit)) return false;
  return setPenBrushFill(brush);
}

bool GdiPen::clonePen(GdiPen& target) const {
  if (!m_pen) return invalid();
  target.m_pen = std::make_unique<QPen>(*m_pen);
  target.m_unit = m_unit;
  target.m_start = m_start, target.m_end = m_end, target.m_dashCap = m_dashCap;
  target.m_alignment = m_alignment;
  target.m_transform = m_transform;
  target.m_brush = m_brush ? std::make_unique<QBrush>(*m_brush) : nullptr;
  return record(kGdiOk);
}

// Used by the getters: without a pen it records InvalidParameter and returns the fallback;
// otherwise it records Ok and the getter goes on.
#define LZ_PEN_OR(fallback) \
  if (!m_pen) {             \
    invalid();              \
    return fallback;        \
  }                         \
  record(kGdiOk)

float GdiPen::penWidth() const {
  LZ_PEN_OR(0.0f);
  return static_cast<float>(m_pen->widthF());
}
bool GdiPen::setPenWidth(float width) {
  if (!m_pen || width < 0) return invalid();
  m_pen->setWidthF(width);
  return record(kGdiOk);
}
int GdiPen::penUnit() const {
  LZ_PEN_OR(0);
  return m_unit;
}
// Units 0..6 are stored only; drawing does not use them.
bool GdiPen::setPenUnit(int unit) {
  if (!m_pen || unit < 0 || unit > 6) return invalid();
  m_unit = unit;
  return record(kGdiOk);
}
// QPen has one cap style for both ends, so only the end cap reaches Qt; the start and dash caps
// are kept for the getters.
bool GdiPen::setPenLineCap(LineCap start, LineCap end, LineCap dash) {
  if (!m_pen) return invalid();
  m_start = start, m_end = end, m_dashCap = dash;
  m_pen->setCapStyle(qtCap(end));
  return record(kGdiOk);
}
bool GdiPen::setPenStartCap(LineCap cap) {
  return setPenLineCap(cap, m_end, m_dashCap);
}
bool GdiPen::setPenEndCap(LineCap cap) {
  return setPenLineCap(m_start, cap, m_dashCap);
}
bool GdiPen::setPenDashCap(LineCap cap) {
  return setPenLineCap(m_start, m_end, cap);
}
LineCap GdiPen::penStartCap() const {
  LZ_PEN_OR(LineCap::Flat);
  return m_start;
}
LineCap GdiPen::penEndCap() const {
  LZ_PEN_OR(LineCap::Flat);
  return m_end;
}
LineCap GdiPen::penDashCap() const {
  LZ_PEN_OR(LineCap::Flat);
  return m_dashCap;
}
// MiterClipped maps to Qt's SVG miter join, and the getter below maps it back.
bool GdiPen::setPenLineJoin(LineJoin join) {
  if (!m_pen) return invalid();
  switch (join) {
    case LineJoin::Miter:
      m_pen->setJoinStyle(Qt::MiterJoin);
      break;
    case LineJoin::Bevel:
      m_pen->setJoinStyle(Qt::BevelJoin);
      break;
    case LineJoin::Round:
      m_pen->setJoinStyle(Qt::RoundJoin);
      break;
    case LineJoin::MiterClipped:
      m_pen->setJoinStyle(Qt::SvgMiterJoin);
      break;
  }
  return record(kGdiOk);
}
LineJoin GdiPen::penLineJoin() const {
  LZ_PEN_OR(LineJoin::Miter);
  switch (m_pen->joinStyle()) {
    case Qt::BevelJoin:
      return LineJoin::Bevel;
    case Qt::RoundJoin:
      return LineJoin::Round;
    case Qt::SvgMiterJoin:
      return LineJoin::MiterClipped;
    default:
      return LineJoin::Miter;
  }
}
// Limits below 1 are raised to 1.
bool GdiPen::setPenMiterLimit(float limit) {
  if (!m_pen) return invalid();
  m_pen->setMiterLimit(std::max(1.0f, limit));
  return record(kGdiOk);
}
float GdiPen::penMiterLimit() const {
  LZ_PEN_OR(0.0f);
  return static_cast<float>(m_pen->miterLimit());
}
// Alignment 0..4 is stored only.
bool GdiPen::setPenMode(int alignment) {
  if (!m_pen || alignment < 0 || alignment > 4) return invalid();
  m_alignment = alignment;
  return record(kGdiOk);
}
int GdiPen::penMode() const {
  LZ_PEN_OR(0);
  return m_alignment;
}
// The transform must be invertible. It affects drawing only through the width scale in qtPen.
bool GdiPen::setPenTransform(const QTransform& matrix) {
  if (!m_pen || !matrix.isInvertible()) return invalid();
  m_transform = matrix;
  return record(kGdiOk);
}
QTransform GdiPen::penTransform() const {
  LZ_PEN_OR(QTransform());
  return m_transform;
}
bool GdiPen::resetPenTransform() {
  return setPenTransform(QTransform());
}
bool GdiPen::multiplyPenTransform(const QTransform& matrix, MatrixOrder order) {
  if (!m_pen) return invalid();
  return setPenTransform(multiplied(m_transform, matrix, order));
}
bool GdiPen::rotatePenTransform(float angle, MatrixOrder order) {
  return multiplyPenTransform(QTransform().rotate(angle), order);
}
bool GdiPen::translatePenTransform(float dx, float dy, MatrixOrder order) {
  return multiplyPenTransform(QTransform::fromTranslate(dx, dy), order);
}
bool GdiPen::scalePenTransform(float sx, float sy, MatrixOrder order) {
  return multiplyPenTransform(QTransform::fromScale(sx, sy), order);
}
Argb GdiPen::penColor() const {
  LZ_PEN_OR(0u);
  return m_pen->color().rgba();
}
// A plain colour replaces any brush fill, so penFillType reports 0 again.
bool GdiPen::setPenColor(Argb color) {
  if (!m_pen) return invalid();
  m_pen->setColor(QColor::fromRgba(color));
  m_brush.reset();
  return record(kGdiOk);
}
// The pen keeps its own copy of the brush, so later changes to the texture brush do not reach it.
bool GdiPen::setPenBrushFill(const GdiTextureBrush& brush) {
  if (!m_pen || !brush.handle()) return invalid();
  m_brush = std::make_unique<QBrush>(*brush.handle());
  m_pen->setBrush(*m_brush);
  return record(kGdiOk);
}
// Without a brush fill this fails with InvalidParameter; otherwise the target receives its own
// copy.
bool GdiPen::penBrushFill(GdiTextureBrush& target) const {
  if (!m_pen || !m_brush) return invalid();
  target.setHandle(new QBrush(*m_brush));
  return record(kGdiOk);
}
int GdiPen::penFillType() const {
  LZ_PEN_OR(0);
  return m_brush ? 2 : 0;
}
bool GdiPen::setPenDashStyle(DashStyle style) {
  if (!m_pen) return invalid();
  switch (style) {
    case DashStyle::Solid:
      m_pen->setStyle(Qt::SolidLine);
      break;
    case DashStyle::Dash:
      m_pen->setStyle(Qt::DashLine);
      break;
    case DashStyle::Dot:
      m_pen->setStyle(Qt::DotLine);
      break;
    case DashStyle::DashDot:
      m_pen->setStyle(Qt::DashDotLine);
      break;
    case DashStyle::DashDotDot:
      m_pen->setStyle(Qt::DashDotDotLine);
      break;
    case DashStyle::Custom:
      m_pen->setStyle(Qt::CustomDashLine);
      break;
  }
  return record(kGdiOk);
}
DashStyle GdiPen::penDashStyle() const {
  LZ_PEN_OR(DashStyle::Solid);
  switch (m_pen->style()) {
    case Qt::DashLine:
      return DashStyle::Dash;
    case Qt::DotLine:
      return DashStyle::Dot;
    case Qt::DashDotLine:
      return DashStyle::DashDot;
    case Qt::DashDotDotLine:
      return DashStyle::DashDotDot;
    case Qt::CustomDashLine:
      return DashStyle::Custom;
    default:
      return DashStyle::Solid;
  }
}
float GdiPen::penDashOffset() const {
  LZ_PEN_OR(0.0f);
  return static_cast<float>(m_pen->dashOffset());
}
bool GdiPen::setPenDashOffset(float offset) {
  if (!m_pen) return invalid();
  m_pen->setDashOffset(offset);
  return record(kGdiOk);
}
// Returns Qt's dash pattern, in units of the pen width.
std::vector<float> GdiPen::penDashArray() const {
  LZ_PEN_OR(std::vector<float>{});
  const auto pattern = m_pen->dashPattern();
  return {pattern.begin(), pattern.end()};
}
// Needs an even, non-empty list of positive lengths: {3, 1} is a dash of 3 and a gap of 1. NaN
// fails the > 0 test.
bool GdiPen::setPenDashArray(const std::vector<float>& dashes) {
  if (!m_pen || dashes.empty() || dashes.size() % 2 != 0) return invalid();
  for (float d : dashes)
    if (!(d > 0)) return invalid();
  m_pen->setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
  return record(kGdiOk);
}
bool GdiPen::setPenCompoundArray(const std::vector<float>&) {
  return notImplemented();
}
std::vector<float> GdiPen::penCompoundArray() const {
  notImplemented();
  return {};
}

#undef LZ_PEN_OR

// The width is scaled by the square root of |det| of the pen transform, the geometric mean of its
// scale factors: scale(2, 8) has det 16, so width 3 becomes 12. The transform is always
// invertible, so the fallback scale of 1 only guards.
QPen GdiPen::qtPen() const {
  if (!m_pen) return QPen(Qt::NoPen);
  QPen pen = *m_pen;
  const double scale = std::sqrt(std::abs(m_transform.determinant()));
  // Width 0 draws one device pixel, as a zero-width pen does there.
  pen.setWidthF(m_pen->widthF() <= 0 ? 1.0 : m_pen->widthF() * (scale > 0 ? scale : 1.0));
  return pen;
}

// ---- graphics ----

struct GdiGraphics::Saved {
  // Snapshot kept by saveGraphics: the id, the world transform, the clip in device coordinates and
  // four render settings. Compositing quality, pixel offset, rendering origin, text contrast and
  // the page settings are not saved.
  unsigned id = 0;
  QTransform transform;
  std::optional<QPainterPath> clip;
  CompositingMode compositing;
  int smoothing;
  int interpolation;
  int textHint;
};

GdiGraphics::GdiGraphics() = default;
// Ends any painting, so the image is released when the graphics object goes away.
GdiGraphics::~GdiGraphics() {
  destroy();
}

// Ends the painter before dropping it. The target image belongs to the caller and is only
// forgotten, together with the clip and the saved states.
void GdiGraphics::destroy() {
  if (m_painter) m_painter->end();
  m_painter.reset();
  m_target = nullptr;
  m_clip.reset();
  m_saved.clear();
}

// True only while bound to an image and actively painting; nearly every graphics call checks this
// first.
bool GdiGraphics::ready() const {
  return m_painter && m_painter->isActive();
}

// Drawing is immediate, so flushing only reports whether the object is bound.
bool GdiGraphics::flush() {
  return record(ready() ? kGdiOk : kGdiInvalidParameter);
}
bool GdiGraphics::createFromHwnd(std::uintptr_t, bool) {
  return notImplemented();
}
bool GdiGraphics::createFromHdc(std::uintptr_t, std::uintptr_t) {
  return notImplemented();
}

// Any earlier binding is ended first. Indexed and mono images are converted to ARGB32 in place
// before painting starts, which changes the image the caller holds. If begin fails, the status is
// GenericError. Compositing, smoothing and interpolation are reset to their defaults.
bool GdiGraphics::imageGraphicsContext(GdiImageBase& image) {
  QImage* target = image.handle();
  if (!target || target->isNull()) return invalid();
  destroy();
  if (target->format() == QImage::Format_Indexed8 || target->format() == QImage::Format_Mono ||
      target->format() == QImage::Format_MonoLSB)
    *target = target->convertToFormat(QImage::Format_ARGB32);
  m_painter = std::make_unique<QPainter>();
  if (!m_painter->begin(target)) {
    m_painter.reset();
    return record(kGdiGenericError);
  }
  m_target = target;
  m_compositing = CompositingMode::SourceOver;
  m_smoothing = kSmoothingDefault;
  m_interpolation = kInterpolationDefault;
  m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);  // bilinear unless asked otherwise
  return record(kGdiOk);
}

std::uintptr_t GdiGraphics::dc() {
  notImplemented();
  return 0;
}
bool GdiGraphics::releaseDc(std::uintptr_t) {
  return notImplemented();
}

// The graphics getters' counterpart of LZ_PEN_OR, keyed on ready().
#define LZ_GRAPHICS_OR(fallback) \
  if (!ready()) {                \
    invalid();                   \
    return fallback;             \
  }                              \
  record(kGdiOk)

CompositingMode GdiGraphics::compositingMode() const {
  LZ_GRAPHICS_OR(CompositingMode::SourceOver);
  return m_compositing;
}
// SourceCopy maps to Qt's Source mode, which replaces pixels, alpha included, instead of blending
// over them.
bool GdiGraphics::setCompositingMode(CompositingMode mode) {
  if (!ready()) return invalid();
  m_compositing = mode;
  m_painter->setCompositionMode(mode == CompositingMode::SourceCopy ? QPainter::CompositionMode_Source
                                                                    : QPainter::CompositionMode_SourceOver);
  return record(kGdiOk);
}
QPoint GdiGraphics::renderingOrigin() const {
  LZ_GRAPHICS_OR(QPoint());
  return m_origin;
}
// Moves the brush origin, which shifts where texture tiles start.
bool GdiGraphics::setRenderingOrigin(QPoint origin) {
  if (!ready()) return invalid();
  m_origin = origin;
  m_painter->setBrushOrigin(origin);
  return record(kGdiOk);
}
int GdiGraphics::compositingQuality() const {
  LZ_GRAPHICS_OR(0);
  return m_compositingQuality;
}
bool GdiGraphics::setCompositingQuality(int quality) {
  if (!ready()) return invalid();
  m_compositingQuality = quality;
  return record(kGdiOk);
}
// Modes 0..5; anti-aliasing is on for AntiAlias, HighQuality and 5.
bool GdiGraphics::setSmoothingMode(int mode) {
  if (!ready() || mode < 0 || mode > 5) return invalid();
  m_smoothing = mode;
  m_painter->setRenderHint(QPainter::Antialiasing,
                           mode == kSmoothingAntiAlias || mode == kSmoothingHighQuality || mode == 5);
  return record(kGdiOk);
}
int GdiGraphics::smoothingMode() const {
  LZ_GRAPHICS_OR(0);
  return m_smoothing;
}
// Hints 1 and 2 turn text anti-aliasing off; the other values in 0..5 turn it on.
bool GdiGraphics::setTextRenderingHint(int hint) {
  if (!ready() || hint < 0 || hint > 5) return invalid();
  m_textHint = hint;
  m_painter->setRenderHint(QPainter::TextAntialiasing, hint != 1 && hint != 2);
  return record(kGdiOk);
}
int GdiGraphics::textRenderingHint() const {
  LZ_GRAPHICS_OR(0);
  return m_textHint;
}
// Only nearest neighbour turns off smooth image transforms; every other mode draws bilinear.
bool GdiGraphics::setInterpolationMode(int mode) {
  if (!ready() || mode < 0 || mode > 7) return invalid();
  m_interpolation = mode;
  m_painter->setRenderHint(QPainter::SmoothPixmapTransform, mode != kInterpolationNearestNeighbor);
  return record(kGdiOk);
}
int GdiGraphics::interpolationMode() const {
  LZ_GRAPHICS_OR(0);
  return m_interpolation;
}
// Stored only; drawing does not use it.
bool GdiGraphics::setPixelOffsetMode(int mode) {
  if (!ready() || mode < 0 || mode > 4) return invalid();
  m_pixelOffset = mode;
  return record(kGdiOk);
}
int GdiGraphics::pixelOffsetMode() const {
  LZ_GRAPHICS_OR(0);
  return m_pixelOffset;
}

// A transform that cannot be inverted is rejected; clip and visibility queries invert the world
// transform.
bool GdiGraphics::setWorldTransform(const QTransform& matrix) {
  if (!ready() || !matrix.isInvertible()) return invalid();
  m_painter->setWorldTransform(matrix);
  return record(kGdiOk);
}
QTransform GdiGraphics::worldTransform() const {
  LZ_GRAPHICS_OR(QTransform());
  return m_painter->worldTransform();
}
bool GdiGraphics::resetWorldTransform() {
  return setWorldTransform(QTransform());
}
bool GdiGraphics::multiplyWorldTransform(const QTransform& matrix, MatrixOrder order) {
  if (!ready()) return invalid();
  return setWorldTransform(multiplied(m_painter->worldTransform(), matrix, order));
}
bool GdiGraphics::translateWorldTransform(float dx, float dy, MatrixOrder order) {
  return multiplyWorldTransform(QTransform::fromTranslate(dx, dy), order);
}
bool GdiGraphics::scaleWorldTransform(float sx, float sy, MatrixOrder order) {
  return multiplyWorldTransform(QTransform::fromScale(sx, sy), order);
}
bool GdiGraphics::rotateWorldTransform(float angle, MatrixOrder order) {
  return multiplyWorldTransform(QTransform().rotate(angle), order);
}
bool GdiGraphics::scaleWorldTransformAt(float sx, float sy, QPointF p) {
  return translateWorldTransform(static_cast<float>(p.x()), static_cast<float>(p.y())) && scaleWorldTransform(sx, sy) &&
         translateWorldTransform(static_cast<float>(-p.x()), static_cast<float>(-p.y()));
}
bool GdiGraphics::rotateWorldTransformAt(float angle, QPointF p) {
  return translateWorldTransform(static_cast<float>(p.x()), static_cast<float>(p.y())) && rotateWorldTransform(angle) &&
         translateWorldTransform(static_cast<float>(-p.x()), static_cast<float>(-p.y()));
}
bool GdiGraphics::setPageUnit(int unit) {
  if (!ready() || unit < 0 || unit > 6) return invalid();
  if (unit != 1 && unit != 2) return notImplemented();  // only pixels have a meaning on a picture here
  m_pageUnit = unit;
  return record(kGdiOk);
}
int GdiGraphics::pageUnit() const {
  LZ_GRAPHICS_OR(0);
  return m_pageUnit;
}
// Only a scale of 1 is accepted; other positive scales report NotImplemented.
bool GdiGraphics::setPageScale(float scale) {
  if (!ready() || !(scale > 0)) return invalid();
  if (scale != 1.0f) return notImplemented();
  m_pageScale = scale;
  return record(kGdiOk);
}
float GdiGraphics::pageScale() const {
  LZ_GRAPHICS_OR(0.0f);
  return m_pageScale;
}
float GdiGraphics::dpiX() const {
  LZ_GRAPHICS_OR(0.0f);
  return dpiOf(m_target->dotsPerMeterX());
}
float GdiGraphics::dpiY() const {
  LZ_GRAPHICS_OR(0.0f);
  return dpiOf(m_target->dotsPerMeterY());
}
// Page and device space are the same here, so only moves into or out of world space (0) change the
// points. Under world translate(10,5), the world point (0,0) becomes (10,5) in device space.
bool GdiGraphics::transformPoints(int destSpace, int srcSpace, std::vector<QPointF>& points) const {
  if (!ready() || destSpace < 0 || destSpace > 2 || srcSpace < 0 || srcSpace > 2) return invalid();
  // 0 world, 1 page, 2 device; page equals device in pixel units.
  QTransform m;
  if (srcSpace == 0 && destSpace != 0) m = m_painter->worldTransform();
  if (srcSpace != 0 && destSpace == 0) m = m_painter->worldTransform().inverted();
  for (auto& p : points) p = m.map(p);
  return record(kGdiOk);
}
// The surface holds every colour, so the input comes back unchanged.
Argb GdiGraphics::nearestColor(Argb color) const {
  LZ_GRAPHICS_OR(color);
  return color;  // 32-bit surfaces hold every colour
}

// The single stroking path for every draw call; it always uses the pen's Qt form.
bool GdiGraphics::strokePath(const GdiPen& pen, const QPainterPath& path) {
  if (!ready() || !pen.handle()) return invalid();
  m_painter->strokePath(path, pen.qtPen());
  return record(kGdiOk);
}

// A brush with no style, as brushOf gives for a missing texture, is rejected.
bool GdiGraphics::fillQtPath(const QBrush& brush, const QPainterPath& path) {
  if (!ready() || brush.style() == Qt::NoBrush) return invalid();
  m_painter->fillPath(path, brush);
  return record(kGdiOk);
}

namespace {

// A figure built by one of GdiPath's add functions, which record their own status; nothing
// when it refused the figure.
template <typename Add>
std::optional<QPainterPath> figure(Add&& add, FillMode mode = FillMode::Alternate) {
  // Builds a temporary path, so the draw and fill calls share the add functions' checks and
  // status. The fill mode defaults to Alternate.
  GdiPath path;
  path.createPath(mode);
  if (!add(path)) return std::nullopt;
  return *path.handle();
}

QPainterPath rectanglesPath(const std::vector<QRectF>& rects) {
  QPainterPath p;
  for (const auto& r : rects) p.addRect(r);
  return p;
}

QPainterPath ellipsePath(const QRectF& box) {
  QPainterPath p;
  p.addEllipse(box);
  return p;
}

}  // namespace

bool GdiGraphics::drawLine(const GdiPen& pen, QPointF from, QPointF to) {
  return drawLines(pen, {from, to});
}
// Needs at least two points, drawn as one open polyline.
bool GdiGraphics::drawLines(const GdiPen& pen, const std::vector<QPointF>& points) {
  if (points.size() < 2) return invalid();
  QPainterPath p(points[0]);
  for (std::size_t i = 1; i < points.size(); ++i) p.lineTo(points[i]);
  return strokePath(pen, p);
}
bool GdiGraphics::drawArc(const GdiPen& pen, const QRectF& box, float startAngle, float sweepAngle) {
  const auto f = figure([&](GdiPath& p) { return p.addPathArc(box, startAngle, sweepAngle); });
  return f && strokePath(pen, *f);
}
bool GdiGraphics::drawBezier(const GdiPen& pen, QPointF p1, QPointF c1, QPointF c2, QPointF p2) {
  return drawBeziers(pen, {p1, c1, c2, p2});
}
bool GdiGraphics::drawBeziers(const GdiPen& pen, const std::vector<QPointF>& points) {
  const auto f = figure([&](GdiPath& p) { return p.addPathBeziers(points); });
  return f && strokePath(pen, *f);
}
bool GdiGraphics::drawRectangle(const GdiPen& pen, const QRectF& rect) {
  return drawRectangles(pen, {rect});
}
bool GdiGraphics::drawRectangles(const GdiPen& pen, const std::vector<QRectF>& rects) {
  if (rects.empty()) return invalid();
  return strokePath(pen, rectanglesPath(rects));
}
bool GdiGraphics::drawEllipse(const GdiPen& pen, const QRectF& box) {
  return strokePath(pen, ellipsePath(box));
}
bool GdiGraphics::drawPie(const GdiPen& pen, const QRectF& box, float startAngle, float sweepAngle) {
  const auto f = figure([&](GdiPath& p) { return p.addPathPie(box, startAngle, sweepAngle); });
  return f && strokePath(pen, *f);
}
bool GdiGraphics::drawPolygon(const GdiPen& pen, const std::vector<QPointF>& points) {
  const auto f = figure([&](GdiPath& p) { return p.addPathPolygon(points); });
  return f && strokePath(pen, *f);
}
bool GdiGraphics::drawPath(const GdiPen& pen, const GdiPath& path) {
  if (!path.handle()) return invalid();
  return strokePath(pen, *path.handle());
}
bool GdiGraphics::drawCurve(const GdiPen& pen, const std::vector<QPointF>& points, float tension) {
  const auto f = figure([&](GdiPath& p) { return p.addPathCurve(points, tension); });
  return f && strokePath(pen, *f);
}
bool GdiGraphics::drawClosedCurve(const GdiPen& pen, const std::vector<QPointF>& points, float tension) {
  const auto f = figure([&](GdiPath& p) { return p.addPathClosedCurve(points, tension); });
  return f && strokePath(pen, *f);
}
// The transform is reset and Source composition used for the fill, so every pixel gets exactly the
// colour, alpha included. The clip stays in force, and the composition mode is put back
// afterwards.
bool GdiGraphics::graphicsClear(Argb color) {
  if (!ready()) return invalid();
  const auto mode = m_painter->compositionMode();
  m_painter->save();
  m_painter->resetTransform();
  m_painter->setCompositionMode(QPainter::CompositionMode_Source);
  m_painter->fillRect(QRectF(0, 0, m_target->width(), m_target->height()), QColor::fromRgba(color));
  m_painter->restore();
  m_painter->setCompositionMode(mode);
  return record(kGdiOk);
}
bool GdiGraphics::fillRectangle(const QBrush& brush, const QRectF& rect) {
  return fillRectangles(brush, {rect});
}
bool GdiGraphics::fillRectangles(const QBrush& brush, const std::vector<QRectF>& rects) {
  if (rects.empty()) return invalid();
  return fillQtPath(brush, rectanglesPath(rects));
}
bool GdiGraphics::fillPolygon(const QBrush& brush, const std::vector<QPointF>& points, FillMode mode) {
  const auto f = figure([&](GdiPath& p) { return p.addPathPolygon(points); }, mode);
  return f && fillQtPath(brush, *f);
}
bool GdiGraphics::fillEllipse(const QBrush& brush, const QRectF& box) {
  return fillQtPath(brush, ellipsePath(box));
}
bool GdiGraphics::fillPie(const QBrush& brush, const QRectF& box, float startAngle, float sweepAngle) {
  const auto f = figure([&](GdiPath& p) { return p.addPathPie(box, startAngle, sweepAngle); });
  return f && fillQtPath(brush, *f);
}
bool GdiGraphics::fillPath(const QBrush& brush, const GdiPath& path) {
  if (!path.handle()) return invalid();
  return fillQtPath(brush, *path.handle());
}
bool GdiGraphics::fillClosedCurve(const QBrush& brush, const std::vector<QPointF>& points, float tension) {
  const auto f = figure([&](GdiPath& p) { return p.addPathClosedCurve(points, tension); });
  return f && fillQtPath(brush, *f);
}
bool GdiGraphics::fillRegion(const QBrush& brush, const GdiRegion& region) {
  if (!region.area()) return invalid();
  return fillQtPath(brush, *region.area());
}
QBrush GdiGraphics::solid(Argb color) {
  return QBrush(QColor::fromRgba(color));
}
// A brush without a texture gives a default QBrush with no style, which the fill calls reject.
QBrush GdiGraphics::brushOf(const GdiTextureBrush& brush) {
  return brush.handle() ? *brush.handle() : QBrush();
}

namespace {
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

// An empty layout draws one line whose baseline is one ascent below its top-left. A layout with
// size wraps words inside it, aligned top-left. Saving and restoring the painter keeps its font
// and pen.
bool GdiGraphics::drawString(const std::string& text, const QFont& font, const QRectF& layout, const QBrush& brush) {
  if (!ready() || brush.style() == Qt::NoBrush) return invalid();
  m_painter->save();
  m_painter->setFont(font);
  m_painter->setPen(QPen(brush, 0));
  const QString s = QString::fromStdString(text);
  if (layout.width() <= 0 || layout.height() <= 0)
    m_painter->drawText(layout.topLeft() + QPointF(0, QFontMetricsF(font).ascent()), s);
  else
    m_painter->drawText(layout, kTextFlags, s);
  m_painter->restore();
  return record(kGdiOk);
}

// Mirrors drawString: one line's advance and height for an empty layout, otherwise the wrapped
// bounds inside the layout.
QRectF GdiGraphics::measureString(const std::string& text, const QFont& font, const QRectF& layout) {
  LZ_GRAPHICS_OR(QRectF());
  const QFontMetricsF metrics(font);
  const QString s = QString::fromStdString(text);
  if (layout.width() <= 0 || layout.height() <= 0)
    return QRectF(layout.topLeft(), QSizeF(metrics.horizontalAdvance(s), metrics.height()));
  return metrics.boundingRect(layout, kTextFlags, s);
}

// Each range is measured on a single line: x is the advance of the text before it and the width
// the advance of the range, so in "Hello" the range {1,3} starts at the width of "H" and spans
// "ell". Wrapping is ignored. Empty ranges give empty regions. Any bad range fails before
// `regions` changes.
bool GdiGraphics::measureCharacterRanges(const std::string& text, const QFont& font, const QRectF& layout,
                                         const std::vector<CharacterRange>& ranges, int regionCount,
                                         std::vector<std::unique_ptr<GdiRegion>>& regions) {
  if (regionCount <= 0) return invalid();
  if (!ready() || static_cast<std::size_t>(regionCount) != ranges.size()) return invalid();
  const QString s = QString::fromStdString(text);
  const QFontMetricsF metrics(font);
  std::vector<std::unique_ptr<GdiRegion>> made;
  for (const auto& range : ranges) {
    if (range.first < 0 || range.length < 0 || range.first + range.length > s.size()) return invalid();
    const double x0 = metrics.horizontalAdvance(s.left(range.first));
    const double w = metrics.horizontalAdvance(s.mid(range.first, range.length));
    auto region = std::make_unique<GdiRegion>();
    region->createRegionRect(QRectF(layout.x() + x0, layout.y(), w, metrics.height()));
    if (range.length == 0) region->setEmpty();
    made.push_back(std::move(region));
  }
  regions = std::move(made);
  return record(kGdiOk);
}

bool GdiGraphics::drawDriverString(const std::string&, const QFont&, const QBrush&, const std::vector<QPointF>&) {
  return notImplemented();
}
// Contrast 0..12 is stored only.
bool GdiGraphics::setTextContrast(unsigned contrast) {
  if (!ready() || contrast > 12) return invalid();
  m_textContrast = contrast;
  return record(kGdiOk);
}
unsigned GdiGraphics::textContrast() const {
  LZ_GRAPHICS_OR(0u);
  return m_textContrast;
}

// Drawn at the image's natural size in pixels.
bool GdiGraphics::drawImage(const GdiImageBase& image, QPointF at) {
  if (!ready() || !image.handle()) return invalid();
  m_painter->drawImage(at, *image.handle());
  return record(kGdiOk);
}
bool GdiGraphics::drawImageRect(const GdiImageBase& image, const QRectF& destination) {
  if (!ready() || !image.handle()) return invalid();
  m_painter->drawImage(destination, *image.handle());
  return record(kGdiOk);
}
bool GdiGraphics::drawCachedBitmap(std::uintptr_t, int, int) {
  return notImplemented();
}

// With attributes, only the part of the image under the source is copied, and the source rectangle
// is shifted into that copy: source (10.5,4,20,10) copies (10,4,21,10) and draws (0.5,0,20,10)
// from it.
bool GdiGraphics::drawImageRectRect(const GdiImageBase& image, const QRectF& destination, const QRectF& source,
                                    int unit, const GdiImageAttributes* attributes) {
  if (!ready() || !image.handle() || source.isEmpty()) return invalid();
  if (unit != kUnitPixel && unit != 0 && unit != 1) return notImplemented();
  if (attributes) {
    const QRect area = source.toAlignedRect().intersected(image.handle()->rect());
    m_painter->drawImage(destination, attributes->apply(image.handle()->copy(area)),
                         source.translated(-area.topLeft()));
  } else {
    m_painter->drawImage(destination, *image.handle(), source);
  }
  return record(kGdiOk);
}

// The whole image is mapped onto the parallelogram.
bool GdiGraphics::drawImagePoints(const GdiImageBase& image, const std::vector<QPointF>& points) {
  if (!image.handle()) return invalid();
  return drawImagePointsRect(image, points, QRectF(image.handle()->rect()));
}

// Drawn at the source's own size, with its top-left at `at`.
bool GdiGraphics::drawImagePointRect(const GdiImageBase& image, QPointF at, const QRectF& source, int unit) {
  return drawImageRectRect(image, QRectF(at, source.size()), source, unit);
}

// The three points are where the source's top-left, top-right and bottom-left land. A 100×50
// source onto (0,0), (200,0) and (0,100) is scaled by 2 both ways. The affine part is applied
// before the current world transform, which is put back afterwards.
bool GdiGraphics::drawImagePointsRect(const GdiImageBase& image, const std::vector<QPointF>& points,
                                      const QRectF& source, int unit, const GdiImageAttributes* attributes) {
  if (!ready() || !image.handle() || points.size() != 3 || source.isEmpty()) return invalid();
  // The unit square of the source onto the parallelogram.
  const QPointF ux = (points[1] - points[0]) / source.width();
  const QPointF uy = (points[2] - points[0]) / source.height();
  const QTransform affine(ux.x(), ux.y(), uy.x(), uy.y(), points[0].x(), points[0].y());
  const QTransform world = m_painter->worldTransform();
  m_painter->setWorldTransform(affine * world);
  const bool ok = drawImageRectRect(image, QRectF(QPointF(0, 0), source.size()), source, unit, attributes);
  m_painter->setWorldTransform(world);
  return ok;
}

// Opacity scales alpha through the colour matrix, so 0.5 halves it.
bool GdiGraphics::drawImageWithOpacity(const GdiImageBase& image, const QRectF& destination, const QRectF& source,
                                       float opacity) {
  GdiImageAttributes attributes;
  ColorMatrix matrix = identityColorMatrix();
  matrix[3][3] = opacity;
  if (!attributes.createImageAttributes() || !attributes.setColorMatrix(true, matrix)) return false;
  return drawImageRectRect(image, destination, source, kUnitPixel, &attributes);
}

// The clip is kept in device coordinates; with no clip set the area is the infinite rectangle.
QPainterPath GdiGraphics::clipArea() const {
  return m_clip.value_or(rectPath(kInfinite));
}

// The new area is mapped into device space and combined there. The painter's clip is set under an
// identity transform so Qt reads it in device terms, then the world transform is restored. Because
// the clip is stored in device terms, later transform changes do not move it.
bool GdiGraphics::applyClip(const QPainterPath& worldArea, CombineMode mode) {
  if (!ready()) return invalid();
  const QPainterPath device = m_painter->worldTransform().map(worldArea);
  m_clip = combined(clipArea(), device, mode);
  const QTransform world = m_painter->worldTransform();
  m_painter->resetTransform();
  m_painter->setClipPath(*m_clip);
  m_painter->setWorldTransform(world);
  return record(kGdiOk);
}

// The other object's clip is in its device space; it is mapped into this object's world space so
// that applyClip maps it back.
bool GdiGraphics::setClipGraphics(const GdiGraphics& other, CombineMode mode) {
  if (!other.ready()) return invalid();
  return applyClip(m_painter->worldTransform().inverted().map(other.clipArea()), mode);
}
bool GdiGraphics::setClipPath(const GdiPath& path, CombineMode mode) {
  if (!path.handle()) return invalid();
  return applyClip(*path.handle(), mode);
}
bool GdiGraphics::setClipRect(const QRectF& rect, CombineMode mode) {
  return applyClip(rectPath(rect.normalized()), mode);
}
bool GdiGraphics::setClipRegion(const GdiRegion& region, CombineMode mode) {
  if (!region.area()) return invalid();
  return applyClip(*region.area(), mode);
}
bool GdiGraphics::setClipHrgn(std::uintptr_t, CombineMode) {
  return notImplemented();
}
bool GdiGraphics::resetClip() {
  if (!ready()) return invalid();
  m_clip.reset();
  m_painter->setClipping(false);
  return record(kGdiOk);
}
// The offset is converted to a device vector as the difference of two mapped points, which cancels
// the translation part: under world scale 2, (5,0) moves the clip by (10,0). The moved clip then
// replaces the old one.
bool GdiGraphics::translateClip(float dx, float dy) {
  if (!ready()) return invalid();
  if (!m_clip) return record(kGdiOk);
  const QPointF d = m_painter->worldTransform().map(QPointF(dx, dy)) - m_painter->worldTransform().map(QPointF(0, 0));
  QPainterPath moved = m_clip->translated(d);
  m_clip.reset();
  m_painter->setClipping(false);
  return applyClip(m_painter->worldTransform().inverted().map(moved), CombineMode::Replace);
}
// The target receives a new path in world coordinates and owns it.
bool GdiGraphics::clip(GdiRegion& target) const {
  if (!ready()) return invalid();
  target.setHandle(new QPainterPath(m_painter->worldTransform().inverted().map(clipArea())));
  return record(kGdiOk);
}
QRectF GdiGraphics::clipBounds() const {
  LZ_GRAPHICS_OR(QRectF());
  return m_painter->worldTransform().inverted().map(clipArea()).boundingRect();
}
// Like clipBounds, but cut to the image's own rectangle first.
QRectF GdiGraphics::visibleClipBounds() const {
  LZ_GRAPHICS_OR(QRectF());
  const QPainterPath visible = clipArea().intersected(rectPath(QRectF(m_target->rect())));
  return m_painter->worldTransform().inverted().map(visible).boundingRect();
}
// With no clip set this is false, because the infinite area is not empty.
bool GdiGraphics::isClipEmpty() const {
  LZ_GRAPHICS_OR(false);
  return m_clip && !hasArea(*m_clip);
}
bool GdiGraphics::isVisibleClipEmpty() const {
  LZ_GRAPHICS_OR(false);
  return !hasArea(clipArea().intersected(rectPath(QRectF(m_target->rect()))));
}
// The point must lie on the image and inside the clip after mapping to device space.
bool GdiGraphics::isVisiblePoint(QPointF point) const {
  LZ_GRAPHICS_OR(false);
  const QPointF d = m_painter->worldTransform().map(point);
  return QRectF(m_target->rect()).contains(d) && clipArea().contains(d);
}
bool GdiGraphics::isVisibleRect(const QRectF& rect) const {
  LZ_GRAPHICS_OR(false);
  const QPainterPath d = m_painter->worldTransform().map(rectPath(rect));
  return clipArea().intersected(rectPath(QRectF(m_target->rect()))).intersects(d);
}

// Returns 0 when the object is not bound; otherwise the id of the new snapshot.
unsigned GdiGraphics::saveGraphics() {
  LZ_GRAPHICS_OR(0u);
  auto saved = std::make_unique<Saved>();
  saved->id = m_nextState++;
  saved->transform = m_painter->worldTransform();
  saved->clip = m_clip;
  saved->compositing = m_compositing;
  saved->smoothing = m_smoothing;
  saved->interpolation = m_interpolation;
  saved->textHint = m_textHint;
  m_saved.push_back(std::move(saved));
  return m_saved.back()->id;
}

// Removes that state and every state saved after it, so nested saves unwind together. Settings are
// reapplied through their setters. The stored device clip is mapped back through the restored
// world transform so applyClip lands on the same device area.
bool GdiGraphics::restoreGraphics(unsigned state) {
  if (!ready()) return invalid();
  auto it = std::find_if(m_saved.begin(), m_saved.end(), [state](const auto& s) { return s->id == state; });
  if (it == m_saved.end()) return invalid();
  const Saved s = **it;
  m_saved.erase(it, m_saved.end());
  m_painter->setWorldTransform(s.transform);
  setCompositingMode(s.compositing);
  setSmoothingMode(s.smoothing);
  setInterpolationMode(s.interpolation);
  setTextRenderingHint(s.textHint);
  m_clip.reset();
  m_painter->setClipping(false);
  if (s.clip) applyClip(m_painter->worldTransform().inverted().map(*s.clip), CombineMode::Replace);
  return record(kGdiOk);
}

// Saves the state, then combines a map of source onto destination with the world transform: move
// by −source origin, scale by the size ratio, move to the destination. With source (0,0,50,50) and
// destination (10,10,100,100), the point (25,25) lands on (60,60).
unsigned GdiGraphics::beginContainer(const QRectF& destination, const QRectF& source, int unit) {
  if (!ready() || source.isEmpty() || (unit != kUnitPixel && unit != 0 && unit != 1)) {
    invalid();
    return 0;
  }
  const unsigned id = saveGraphics();
  QTransform map = QTransform::fromTranslate(-source.x(), -source.y()) *
                   QTransform::fromScale(destination.width() / source.width(), destination.height() / source.height()) *
                   QTransform::fromTranslate(destination.x(), destination.y());
  multiplyWorldTransform(map);
  record(kGdiOk);
  return id;
}
// A plain save; endContainer restores either kind.
unsigned GdiGraphics::beginContainer2() {
  return saveGraphics();
}
bool GdiGraphics::endContainer(unsigned state) {
  return restoreGraphics(state);
}
// Comments are not supported; the call records NotImplemented.
bool GdiGraphics::comment(std::span<const std::uint8_t>) {
  return notImplemented();
}

#undef LZ_GRAPHICS_OR

}  // namespace lz::gdi
