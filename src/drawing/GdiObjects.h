/*
 * Declares the drawing layer's object classes and the free helpers for encoder parameters and GUID
 * texts. Bitmaps, images, texture brushes, paths, regions, pens and graphics each own one Qt
 * object (or, for bitmaps and images, a QImage) through a unique_ptr; handle() exposes it as a raw
 * pointer that goes null after destroy() or its flat-named alias. GdiImageAttributes instead
 * serves as its own handle while created. GdiGraphics is where the others meet: its draw, fill,
 * clip and image calls take pens, paths, regions, brushes built by solid() or brushOf(), and image
 * attributes. Its saved states and containers live in m_saved and are answered with unsigned
 * tokens.
 */
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "drawing/GdiObjectLayer.h"

// Only a pointer to QPainter is needed here, for GdiGraphics' handle type and its unique_ptr
// member.
class QPainter;

// The drawing layer's object classes over Qt's painting classes: graphics surfaces on pictures,
// paths, bitmaps and images, image attributes, texture brushes, regions and pens. They keep the
// layer's rules: every operation leaves its status in gdiLastStatus() (0 Ok, 2 invalid
// parameter, 6 not implemented, ...) and truth results are true exactly when it is 0.
// Operations that only make sense with the other desktop's window, device-context, icon or
// region handles, colour management or metafiles answer 6.
//
// Coordinates are floating point (QPointF, QRectF); integer points and rectangles convert
// implicitly, so one operation serves both forms. Texts are UTF-8, GUIDs registry-form texts,
// colours 0xAARRGGBB.
namespace lz::gdi {

using Argb = std::uint32_t;

// These enumerators carry explicit values; keep them unchanged, since the layer passes them around
// as the other desktop's integers.
enum class MatrixOrder { Prepend = 0, Append = 1 };
// Alternate is even-odd filling and Winding is non-zero filling, the two rules Qt names
// OddEvenFill and WindingFill.
enum class FillMode { Alternate = 0, Winding = 1 };
enum class CombineMode { Replace = 0, Intersect = 1, Union = 2, Xor = 3, Exclude = 4, Complement = 5 };
enum class WrapMode { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };
enum class DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
enum class LineCap { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class LineJoin { Miter = 0, Bevel = 1, Round = 2, MiterClipped = 3 };
enum class CompositingMode { SourceOver = 0, SourceCopy = 1 };
// The values the other desktop's interpolation modes carry.
enum InterpolationMode : int {
  kInterpolationDefault = 0,
  kInterpolationLowQuality = 1,
  kInterpolationHighQuality = 2,
  kInterpolationBilinear = 3,
  kInterpolationBicubic = 4,
  kInterpolationNearestNeighbor = 5,
  kInterpolationHighQualityBilinear = 6,
  kInterpolationHighQualityBicubic = 7,
};
// This enum is unscoped for the same reason as InterpolationMode: setSmoothingMode takes an int,
// and m_smoothing starts from kSmoothingDefault.
enum SmoothingMode : int {
  kSmoothingDefault = 0,
  kSmoothingHighSpeed = 1,
  kSmoothingHighQuality = 2,
  kSmoothingNone = 3,
  kSmoothingAntiAlias = 4
};

// These are opaque format codes, compared and passed as plain ints, for example to createFromScan0
// and cloneBitmapArea; kPixelFormat32bppArgb is createFromScan0's default.
inline constexpr int kPixelFormat32bppArgb = 0x26200A;
inline constexpr int kPixelFormat32bppRgb = 0x22009;
inline constexpr int kPixelFormat24bppRgb = 0x21808;
// This is the default unit for pens, drawImageRectRect, drawImagePointRect, drawImagePointsRect
// and beginContainer, and the initial GdiPen::m_unit.
inline constexpr int kUnitPixel = 2;

// Formats (raw formats of images, and what save operations take).
inline constexpr const char* kBmpFormatGuid = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";
// Like the other GUID constants, these are registry-form texts compared as strings; guidFromString
// turns one into the 16 bytes the serialised parameter block stores.
inline constexpr const char* kJpegFormatGuid = "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kGifFormatGuid = "{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}";
inline constexpr const char* kMemoryBmpFormatGuid = "{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}";
// Encoders.
inline constexpr const char* kBmpEncoderGuid = "{557CF400-1A04-11D3-9A73-0000F81EF32E}";
inline constexpr const char* kJpegEncoderGuid = "{557CF401-1A04-11D3-9A73-0000F81EF32E}";
// Encoder parameter categories and value types.
inline constexpr const char* kEncoderQualityGuid = "{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}";
// These are values for EncoderParameter::type; per the comment above qualityParameter, it builds a
// Long parameter.
inline constexpr std::uint32_t kValueTypeLong = 4;
inline constexpr std::uint32_t kValueTypeLongRange = 6;
// Frame dimensions.
inline constexpr const char* kFrameDimensionTimeGuid = "{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}";
inline constexpr const char* kFrameDimensionPageGuid = "{7462DC86-6180-4C7E-8E3F-EE7333A7A483}";

// `values` holds the raw bytes of all `count` values. The defaulted operator== compares all four
// fields member by member, so a list read back by parseEncoderParameters can be compared with the
// list that was serialised.
struct EncoderParameter {
  std::string category;  // GUID text
  std::uint32_t count = 0;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> values;
  bool operator==(const EncoderParameter&) const = default;
};

// The encoders the layer offers (Qt's image writers that exist here), in the encoder-list form.
std::vector<GdiEncoderInfo> imageEncoders();
std::string encoderForFormat(const std::string& formatGuid);

// The serialised form: a 32-bit count, then per parameter the 16-byte category GUID, the
// 32-bit number of values, the 32-bit value type and a 32-bit reference to the values; the
// values follow the table and the reference is their byte offset from the block's start
// (a block handed around as bytes has no addresses). Little endian.
std::vector<std::uint8_t> serializeEncoderParameters(const std::vector<EncoderParameter>& parameters);
// An empty optional means no parameter list could be read from the block.
std::optional<std::vector<EncoderParameter>> parseEncoderParameters(std::span<const std::uint8_t> block);
// A JPEG quality parameter (one Long value).
EncoderParameter qualityParameter(int quality);

// An empty optional means the text could not be read as a GUID.
std::optional<std::array<std::uint8_t, 16>> guidFromString(const std::string& text);
std::string guidToString(const std::array<std::uint8_t, 16>& guid);

class GdiGraphics;
class GdiImageAttributes;
class GdiPath;
class GdiPen;
class GdiRegion;

// What bitmaps and images share.
class GdiImageBase {
 public:
  using Handle = QImage*;

  GdiImageBase() = default;
  // Copying is deleted because the picture is held in a unique_ptr; cloneImage is how a second,
  // independent image is made. Deleting copying here also leaves GdiBitmap and GdiImage
  // non-copyable.
  GdiImageBase(const GdiImageBase&) = delete;
  GdiImageBase& operator=(const GdiImageBase&) = delete;
  // The destructor is virtual, so deleting a GdiBitmap or GdiImage through a GdiImageBase pointer
  // runs the derived destructor.
  virtual ~GdiImageBase() = default;

  // The returned pointer stays owned by m_image and is null while no picture is held.
  Handle handle() const { return m_image.get(); }
  void setHandle(Handle image);
  void destroy();
  // disposeImage: the flat name of destroy.
  void disposeImage() { destroy(); }

  // The target is any GdiImageBase, so a bitmap can be cloned into an image object and the other
  // way round.
  bool cloneImage(GdiImageBase& target) const;
  // Without a format: the image's raw format (text form) or BMP (UTF-16 form).
  bool saveImageToFile(const std::string& fileName, const std::string& formatGuid = {},
                       const std::vector<EncoderParameter>& parameters = {}) const;
  bool saveImageToFile(const std::u16string& fileName, const std::string& formatGuid = {},
                       const std::vector<EncoderParameter>& parameters = {}) const;
  std::vector<std::uint8_t> saveImageToStream(const std::string& formatGuid = {},
                                              const std::vector<EncoderParameter>& parameters = {}) const;
  bool saveAdd(const std::vector<EncoderParameter>& parameters);                 // multi-frame saving: 6
  bool saveAddImage(const GdiImageBase&, const std::vector<EncoderParameter>&);  // 6
  std::vector<EncoderParameter> encoderParameterList(const std::string& encoderGuid) const;

  std::string rawFormat() const;
  QRectF imageBounds() const;
  QSizeF imageDimension() const;
  int imageType() const;  // 1 bitmap
  unsigned width() const;
  unsigned height() const;
  float horizontalResolution() const;
  float verticalResolution() const;
  unsigned imageFlags() const;
  int pixelFormat() const;
  // The thumbnail goes into `target`, sized `w` × `h`.
  bool imageThumbnail(unsigned w, unsigned h, GdiImageBase& target) const;

  std::vector<std::string> frameDimensionsList() const;
  unsigned frameCount(const std::string& dimensionGuid) const;
  bool selectActiveFrame(const std::string& dimensionGuid, unsigned index);

  // Metadata items are not reachable through Qt's readers: 6.
  std::vector<std::uint32_t> propertyIdList() const;
  // The item's bytes come back through `value`; the truth result reports the status.
  bool propertyItem(std::uint32_t id, std::vector<std::uint8_t>& value) const;
  bool setPropertyItem(std::uint32_t id, std::span<const std::uint8_t> value);
  bool removePropertyItem(std::uint32_t id);

  // The other desktop's rotate-flip values 0..7 (RotateNoneFlipNone .. Rotate270FlipNone ..).
  bool imageRotateFlip(int rotateFlipType);
  std::vector<Argb> imagePalette() const;
  bool setImagePalette(const std::vector<Argb>& palette);

 protected:
  // These helpers are protected, so only subclasses reach them. A QString can be built from either
  // the UTF-8 or the UTF-16 file names the public overloads take.
  bool loadFile(const QString& fileName);
  bool loadBytes(std::span<const std::uint8_t> bytes);
  bool decodeFrame(unsigned index);

  // m_image is the decoded picture; null means the object holds no image.
  std::unique_ptr<QImage> m_image;
  std::string m_rawFormat;
  GdiMemoryStream m_loadStream;  // the bytes the image was loaded from
  // m_readerFormat is a QByteArray, the type Qt's image readers use for format names.
  QByteArray m_readerFormat;
};

class GdiBitmap : public GdiImageBase {
 public:
  bool createFromFile(const std::string& fileName, bool icm = false);
  bool createFromFile(const std::u16string& fileName, bool icm = false);
  bool createFromStream(std::span<const std::uint8_t> bytes, bool icm = false);
  // A new bitmap, cleared to transparent (32-bit ARGB unless another format is named) ...
  bool createFromScan0(int width, int height, int pixelFormat = kPixelFormat32bppArgb);
  // ... or over caller's pixels (copied; `stride` in bytes, 32-bit ARGB rows).
  bool createFromScan0(int width, int height, int stride, int pixelFormat, const std::uint8_t* scan0);
  bool createFromGraphics(int width, int height, const GdiGraphics& graphics);
  bool createFromGdiDib(const void* info, const void* bits);                  // 6
  bool createFromHbitmap(std::uintptr_t hbitmap, std::uintptr_t palette);     // 6
  bool createFromHicon(std::uintptr_t hicon);                                 // 6
  bool createFromResource(std::uintptr_t instance, const std::string& name);  // 6
  std::uintptr_t createHbitmapFromBitmap(Argb background) const;              // 0, status 6
  std::uintptr_t createHiconFromBitmap() const;                               // 0, status 6

  bool cloneBitmapArea(const QRectF& area, int pixelFormat, GdiBitmap& target) const;
  // Direct access to the pixel rows (32-bit ARGB); null when there is no bitmap.
  std::uint8_t* lockBits(int* stride);
  bool unlockBits();
  Argb getPixel(int x, int y) const;
  bool setPixel(int x, int y, Argb color);
  bool setResolution(float dpiX, float dpiY);

  // Draws this bitmap turned by `angle` degrees (clockwise) into a new 32-bit bitmap handed to
  // `target`: by default as large as the turned picture's bounding box, else `size`.
  bool rotateInto(float angle, GdiBitmap& target, std::optional<Argb> background = {},
                  std::optional<int> interpolation = {}, std::optional<QSize> size = {}) const;
};

// GdiImage only adds loading on top of the shared base; everything else is GdiImageBase's.
class GdiImage : public GdiImageBase {
 public:
  bool loadFromFile(const std::string& fileName, bool icm = false);
  bool loadFromFile(const std::u16string& fileName, bool icm = false);
  bool loadFromStream(std::span<const std::uint8_t> bytes, bool icm = false);
};

// A 5 × 5 colour matrix, row-vector convention: (r g b a 1) × M, components 0..1.
using ColorMatrix = std::array<std::array<float, 5>, 5>;
// Output component j is the sum over i of v[i]·M[i][j], with v = (r g b a 1). Setting M[3][3] =
// 0.5 halves alpha, and M[4][0] = 0.2 adds 0.2 to red.
ColorMatrix identityColorMatrix();

// Unlike the other classes, this one keeps its settings in plain members and is its own handle.
class GdiImageAttributes {
 public:
  using Handle = GdiImageAttributes*;
  // The const_cast is needed because Handle is a non-const pointer. The handle is null while
  // m_created is false, as on a fresh object and after destroy().
  Handle handle() const { return m_created ? const_cast<GdiImageAttributes*>(this) : nullptr; }
  // destroy() clears m_created and also runs resetImageAttributes on the stored settings.
  void destroy() {
    m_created = false;
    resetImageAttributes();
  }
  void disposeImageAttributes() { destroy(); }

  bool createImageAttributes();
  bool cloneImageAttributes(GdiImageAttributes& target) const;
  bool setImageAttributesToIdentity();
  bool resetImageAttributes();
  bool setThreshold(bool enable, float threshold);
  bool setNoOp(bool enable);
  bool setGamma(bool enable, float gamma);
  bool setColorKeys(bool enable, Argb low, Argb high);
  bool setOutputChannel(bool enable, int channel);                          // 6 (CMYK output)
  bool setOutputChannelColorProfile(bool enable, const std::string& name);  // 6 (colour management)
  // Each pair links one colour to another.
  bool setRemapTable(bool enable, const std::vector<std::pair<Argb, Argb>>& map);
  bool setWrapMode(WrapMode mode, Argb color, bool clamp);
  bool adjustedPalette(std::vector<Argb>& palette) const;  // 6
  bool setColorMatrix(bool enable, const ColorMatrix& matrix);

  // The picture as drawn through these attributes (32-bit ARGB, not premultiplied).
  QImage apply(const QImage& image) const;

 private:
  bool m_created = false;
  bool m_noOp = false;
  // Each adjustment is an optional, so it can be absent apart from its value; the setters'
  // `enable` flag chooses between the two.
  std::optional<float> m_threshold;
  std::optional<float> m_gamma;
  std::optional<std::pair<Argb, Argb>> m_colorKeys;
  std::vector<std::pair<Argb, Argb>> m_remap;
  std::optional<ColorMatrix> m_matrix;
  // A fresh object wraps with Clamp, whereas a texture brush starts at Tile.
  WrapMode m_wrap = WrapMode::Clamp;
};

// A QBrush has no wrap-mode setting, so the mode is kept in m_wrap, and the picture is kept in
// m_texture beside the brush.
class GdiTextureBrush {
 public:
  using Handle = QBrush*;
  Handle handle() const { return m_brush.get(); }
  void setHandle(Handle brush) { m_brush.reset(brush); }
  void destroy() { m_brush.reset(); }
  void deleteBrush() { destroy(); }

  bool cloneBrush(GdiTextureBrush& target) const;
  int brushType() const;  // 2 texture fill
  bool createTexture(const GdiImageBase& image, WrapMode mode);
  bool createTexture2(const GdiImageBase& image, WrapMode mode, const QRectF& area);
  bool createTextureIA(const GdiImageBase& image, const GdiImageAttributes* attributes, const QRectF& area);
  bool textureTransform(QTransform& matrix) const;
  bool setTextureTransform(const QTransform& matrix);
  bool resetTextureTransform();
  // Prepend is the default order here, as for the pen and world transforms.
  bool multiplyTextureTransform(const QTransform& matrix, MatrixOrder order = MatrixOrder::Prepend);
  bool translateTextureTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
  bool scaleTextureTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
  bool rotateTextureTransform(float angle, MatrixOrder order = MatrixOrder::Prepend);
  bool scaleTextureTransformAt(float sx, float sy, QPointF about);
  bool rotateTextureTransformAt(float angle, QPointF about);
  WrapMode textureWrapMode() const;
  bool setTextureWrapMode(WrapMode mode);
  // The texture comes out as a GdiBitmap.
  bool textureImage(GdiBitmap& target) const;

 private:
  std::unique_ptr<QBrush> m_brush;
  QImage m_texture;
  WrapMode m_wrap = WrapMode::Tile;
};

class GdiPath {
 public:
  using Handle = QPainterPath*;
  Handle handle() const { return m_path.get(); }
  void setHandle(Handle path) { m_path.reset(path); }
  void destroy() { m_path.reset(); }
  void deletePath() { destroy(); }

  bool createPath(FillMode mode = FillMode::Alternate);
  // Points with the other desktop's point types (0 start, 1 line, 3 Bézier; 0x80 closes).
  bool createPath2(const std::vector<QPointF>& points, const std::vector<std::uint8_t>& types,
                   FillMode mode = FillMode::Alternate);
  bool clonePath(GdiPath& target) const;
  bool resetPath();
  FillMode pathFillMode() const;
  bool setPathFillMode(FillMode mode);
  int pointCount() const;
  std::vector<QPointF> pathPoints() const;
  std::vector<std::uint8_t> pathTypes() const;
  bool startPathFigure();
  bool closePathFigure();
  bool closePathFigures();
  bool setPathMarker();     // 6
  bool clearPathMarkers();  // 6
  bool reversePath();
  QPointF pathLastPoint() const;

  bool addPathLine(QPointF from, QPointF to);
  bool addPathLine2(const std::vector<QPointF>& points);
  // Angles in degrees, clockwise from the x axis as on screen.
  bool addPathArc(const QRectF& box, float startAngle, float sweepAngle);
  bool addPathBezier(QPointF p1, QPointF c1, QPointF c2, QPointF p2);
  bool addPathBeziers(const std::vector<QPointF>& points);
  bool addPathCurve(const std::vector<QPointF>& points, float tension = 0.5f);
  bool addPathClosedCurve(const std::vector<QPointF>& points, float tension = 0.5f);
  bool addPathRectangle(const QRectF& rect);
  bool addPathRectangles(const std::vector<QRectF>& rects);
  bool addPathEllipse(const QRectF& box);
  bool addPathPie(const QRectF& box, float startAngle, float sweepAngle);
  bool addPathPolygon(const std::vector<QPointF>& points);
  bool addPathPath(const GdiPath& other, bool connect);
  bool addPathString(const std::string& text, const QFont& font, const QRectF& layout);
  // The rectangle with elliptic corners; `cornerPercent` is clamped to 1..100.
  bool addRoundRectangle(float x, float y, float width, float height, int cornerPercent);

  bool transformPath(const QTransform& matrix);
  bool flattenPath(const QTransform& matrix = {}, float flatness = 0.25f);
  bool widenPath(const GdiPen& pen, const QTransform& matrix = {});
  bool windingModeOutline();
  bool warpPath(const std::vector<QPointF>& destination, const QRectF& source);  // 6
  // Without a pen, no stroke width is involved.
  QRectF pathWorldBounds(const GdiPen* pen = nullptr) const;
  bool isVisiblePathPoint(QPointF point) const;
  bool isOutlineVisiblePathPoint(QPointF point, const GdiPen& pen) const;

 private:
  // This private accessor returns the held path by reference for the member operations.
  QPainterPath& path();
  std::unique_ptr<QPainterPath> m_path;
  // m_startNewFigure starts true, and startPathFigure exists to begin a new figure.
  bool m_startNewFigure = true;
};

// A region is held as a QPainterPath, the same type GdiPath and the clip use, which lets regions,
// paths and rectangles combine.
class GdiRegion {
 public:
  using Handle = QPainterPath*;
  Handle handle() const { return m_area.get(); }
  void setHandle(Handle area) { m_area.reset(area); }
  void destroy() { m_area.reset(); }
  void deleteRegion() { destroy(); }

  bool createRegion();  // infinite, as a fresh region is
  bool createRegionRect(const QRectF& rect);
  bool createRegionPath(const GdiPath& path);
  bool createRegionHrgn(std::uintptr_t hrgn);                    // 6
  bool createRegionRgnData(std::span<const std::uint8_t> data);  // 6
  bool cloneRegion(GdiRegion& target) const;
  bool setInfinite();
  bool setEmpty();
  bool combineRegionRect(const QRectF& rect, CombineMode mode);
  bool combineRegionRegion(const GdiRegion& other, CombineMode mode);
  bool combineRegionPath(const GdiPath& path, CombineMode mode);
  bool translateRegion(float dx, float dy);
  bool transformRegion(const QTransform& matrix);
  QRectF regionBounds() const;
  std::vector<std::uint8_t> regionData() const;  // 6
  std::uintptr_t regionHrgn() const;             // 0, status 6
  bool isEmptyRegion() const;
  bool isInfiniteRegion() const;
  bool isEqualRegion(const GdiRegion& other) const;
  bool isVisibleRegionPoint(QPointF point) const;
  bool isVisibleRegionRect(const QRectF& rect) const;
  // The scan rectangles are integer QRects, taken after applying `matrix`; the identity is the
  // default.
  int regionScansCount(const QTransform& matrix = {}) const;
  std::vector<QRect> regionScans(const QTransform& matrix = {}) const;

  // This gives read-only access to the held area; it is null when no region is held.
  const QPainterPath* area() const { return m_area.get(); }

 private:
  // combine takes a QPainterPath, the common form that a rectangle, another region's area and a
  // path can all take.
  bool combine(const QPainterPath& other, CombineMode mode);
  std::unique_ptr<QPainterPath> m_area;
};

// Caps, unit, alignment, transform and texture fill are kept beside the QPen. QPen has a single
// cap style for both ends and dashes, and no unit or alignment.
class GdiPen {
 public:
  using Handle = QPen*;
  Handle handle() const { return m_pen.get(); }
  void setHandle(Handle pen) { m_pen.reset(pen); }
  void destroy() { m_pen.reset(); }
  void deletePen() { destroy(); }

  bool createPen1(Argb color, float width, int unit = kUnitPixel);
  bool createPen2(const GdiTextureBrush& brush, float width, int unit = kUnitPixel);
  bool clonePen(GdiPen& target) const;
  float penWidth() const;
  bool setPenWidth(float width);
  int penUnit() const;
  bool setPenUnit(int unit);
  bool setPenLineCap(LineCap start, LineCap end, LineCap dash);
  bool setPenStartCap(LineCap cap);
  bool setPenEndCap(LineCap cap);
  bool setPenDashCap(LineCap cap);
  LineCap penStartCap() const;
  LineCap penEndCap() const;
  LineCap penDashCap() const;
  bool setPenLineJoin(LineJoin join);
  LineJoin penLineJoin() const;
  bool setPenMiterLimit(float limit);
  float penMiterLimit() const;
  bool setPenMode(int alignment);
  int penMode() const;
  bool setPenTransform(const QTransform& matrix);
  QTransform penTransform() const;
  bool resetPenTransform();
  bool multiplyPenTransform(const QTransform& matrix, MatrixOrder order = MatrixOrder::Prepend);
  bool rotatePenTransform(float angle, MatrixOrder order = MatrixOrder::Prepend);
  bool translatePenTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
  bool scalePenTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
  Argb penColor() const;
  bool setPenColor(Argb color);
  bool setPenBrushFill(const GdiTextureBrush& brush);
  bool penBrushFill(GdiTextureBrush& target) const;
  int penFillType() const;  // 0 solid colour, 2 texture
  bool setPenDashStyle(DashStyle style);
  DashStyle penDashStyle() const;
  float penDashOffset() const;
  bool setPenDashOffset(float offset);
  std::vector<float> penDashArray() const;
  bool setPenDashArray(const std::vector<float>& dashes);
  bool setPenCompoundArray(const std::vector<float>& compound);  // 6: Qt draws no compound lines
  std::vector<float> penCompoundArray() const;

  // The pen as Qt draws it (its transform scales the width).
  QPen qtPen() const;

 private:
  std::unique_ptr<QPen> m_pen;
  int m_unit = kUnitPixel;
  // The three ends are stored separately, because QPen's one cap style cannot hold three different
  // caps.
  LineCap m_start = LineCap::Flat, m_end = LineCap::Flat, m_dashCap = LineCap::Flat;
  int m_alignment = 0;
  QTransform m_transform;
  // m_brush is the texture the pen fills with when it paints with a brush instead of a colour.
  std::unique_ptr<QBrush> m_brush;
};

struct CharacterRange {
  int first = 0;
  int length = 0;
};

// All drawing goes through m_painter onto m_target; the settings fields hold the other desktop's
// values, which a QPainter has no place for.
class GdiGraphics {
 public:
  using Handle = QPainter*;
  // The constructor and destructor are declared rather than defaulted here. QPainter and Saved are
  // incomplete at this point, and unique_ptr's deleter must be instantiated where they are
  // complete.
  GdiGraphics();
  ~GdiGraphics();
  // Copying is deleted, because the painter and the saved states are owned by unique_ptrs.
  GdiGraphics(const GdiGraphics&) = delete;
  GdiGraphics& operator=(const GdiGraphics&) = delete;

  Handle handle() const { return m_painter.get(); }
  void destroy();
  void deleteGraphics() { destroy(); }

  bool flush();
  bool createFromHwnd(std::uintptr_t hwnd, bool icm = false);         // 6
  bool createFromHdc(std::uintptr_t hdc, std::uintptr_t device = 0);  // 6
  // imageGraphicsContext makes `image` the surface that later draw, fill and clear calls paint on.
  bool imageGraphicsContext(GdiImageBase& image);
  std::uintptr_t dc();                 // 0, status 6
  bool releaseDc(std::uintptr_t hdc);  // 6

  CompositingMode compositingMode() const;
  bool setCompositingMode(CompositingMode mode);
  QPoint renderingOrigin() const;
  bool setRenderingOrigin(QPoint origin);
  int compositingQuality() const;
  bool setCompositingQuality(int quality);
  bool setSmoothingMode(int mode);
  int smoothingMode() const;
  bool setTextRenderingHint(int hint);
  int textRenderingHint() const;
  bool setInterpolationMode(int mode);
  int interpolationMode() const;
  bool setPixelOffsetMode(int mode);
  int pixelOffsetMode() const;

  bool setWorldTransform(const QTransform& matrix);
  QTransform worldTransform() const;
  bool resetWorldTransform();
  bool multiplyWorldTransform(const QTransform& matrix, MatrixOrder order = MatrixOrder::Prepend);
  bool translateWorldTransform(float dx, float dy, MatrixOrder order = MatrixOrder::Prepend);
  bool scaleWorldTransform(float sx, float sy, MatrixOrder order = MatrixOrder::Prepend);
  bool rotateWorldTransform(float angle, MatrixOrder order = MatrixOrder::Prepend);
  bool scaleWorldTransformAt(float sx, float sy, QPointF about);
  bool rotateWorldTransformAt(float angle, QPointF about);
  bool setPageUnit(int unit);
  int pageUnit() const;
  bool setPageScale(float scale);
  float pageScale() const;
  float dpiX() const;
  float dpiY() const;
  // World (1) to device (0) or back; the page transform is the identity in pixel units.
  bool transformPoints(int destSpace, int srcSpace, std::vector<QPointF>& points) const;
  Argb nearestColor(Argb color) const;

  bool drawLine(const GdiPen& pen, QPointF from, QPointF to);
  bool drawLines(const GdiPen& pen, const std::vector<QPointF>& points);
  bool drawArc(const GdiPen& pen, const QRectF& box, float startAngle, float sweepAngle);
  bool drawBezier(const GdiPen& pen, QPointF p1, QPointF c1, QPointF c2, QPointF p2);
  bool drawBeziers(const GdiPen& pen, const std::vector<QPointF>& points);
  bool drawRectangle(const GdiPen& pen, const QRectF& rect);
  bool drawRectangles(const GdiPen& pen, const std::vector<QRectF>& rects);
  bool drawEllipse(const GdiPen& pen, const QRectF& box);
  bool drawPie(const GdiPen& pen, const QRectF& box, float startAngle, float sweepAngle);
  bool drawPolygon(const GdiPen& pen, const std::vector<QPointF>& points);
  bool drawPath(const GdiPen& pen, const GdiPath& path);
  bool drawCurve(const GdiPen& pen, const std::vector<QPointF>& points, float tension = 0.5f);
  bool drawClosedCurve(const GdiPen& pen, const std::vector<QPointF>& points, float tension = 0.5f);
  bool graphicsClear(Argb color);
  // Fills take a texture brush or a plain colour.
  bool fillRectangle(const QBrush& brush, const QRectF& rect);
  bool fillRectangles(const QBrush& brush, const std::vector<QRectF>& rects);
  bool fillPolygon(const QBrush& brush, const std::vector<QPointF>& points, FillMode mode = FillMode::Alternate);
  bool fillEllipse(const QBrush& brush, const QRectF& box);
  bool fillPie(const QBrush& brush, const QRectF& box, float startAngle, float sweepAngle);
  bool fillPath(const QBrush& brush, const GdiPath& path);
  bool fillClosedCurve(const QBrush& brush, const std::vector<QPointF>& points, float tension = 0.5f);
  bool fillRegion(const QBrush& brush, const GdiRegion& region);
  static QBrush solid(Argb color);
  static QBrush brushOf(const GdiTextureBrush& brush);

  bool drawString(const std::string& text, const QFont& font, const QRectF& layout, const QBrush& brush);
  QRectF measureString(const std::string& text, const QFont& font, const QRectF& layout);
  // One region per range; `regionCount` must be positive and equal the number of ranges.
  bool measureCharacterRanges(const std::string& text, const QFont& font, const QRectF& layout,
                              const std::vector<CharacterRange>& ranges, int regionCount,
                              std::vector<std::unique_ptr<GdiRegion>>& regions);
  bool drawDriverString(const std::string& text, const QFont& font, const QBrush& brush,
                        const std::vector<QPointF>& positions);  // 6
  bool setTextContrast(unsigned contrast);
  unsigned textContrast() const;

  bool drawImage(const GdiImageBase& image, QPointF at);
  bool drawImageRect(const GdiImageBase& image, const QRectF& destination);
  bool drawCachedBitmap(std::uintptr_t cached, int x, int y);  // 6
  bool drawImageRectRect(const GdiImageBase& image, const QRectF& destination, const QRectF& source,
                         int unit = kUnitPixel, const GdiImageAttributes* attributes = nullptr);
  // Three points: upper-left, upper-right and lower-left corner of the destination parallelogram.
  bool drawImagePoints(const GdiImageBase& image, const std::vector<QPointF>& points);
  bool drawImagePointRect(const GdiImageBase& image, QPointF at, const QRectF& source, int unit = kUnitPixel);
  bool drawImagePointsRect(const GdiImageBase& image, const std::vector<QPointF>& points, const QRectF& source,
                           int unit = kUnitPixel, const GdiImageAttributes* attributes = nullptr);
  // The picture with its alpha scaled by `opacity` through a colour matrix.
  bool drawImageWithOpacity(const GdiImageBase& image, const QRectF& destination, const QRectF& source, float opacity);

  bool setClipGraphics(const GdiGraphics& other, CombineMode mode = CombineMode::Replace);
  bool setClipPath(const GdiPath& path, CombineMode mode = CombineMode::Replace);
  bool setClipRect(const QRectF& rect, CombineMode mode = CombineMode::Replace);
  bool setClipRegion(const GdiRegion& region, CombineMode mode = CombineMode::Replace);
  bool setClipHrgn(std::uintptr_t hrgn, CombineMode mode = CombineMode::Replace);  // 6
  bool resetClip();
  bool translateClip(float dx, float dy);
  bool clip(GdiRegion& target) const;
  QRectF clipBounds() const;
  QRectF visibleClipBounds() const;
  bool isClipEmpty() const;
  bool isVisibleClipEmpty() const;
  bool isVisiblePoint(QPointF point) const;
  bool isVisibleRect(const QRectF& rect) const;
  // The token comes from m_nextState, which starts at 1, so the first token is not 0.
  unsigned saveGraphics();
  bool restoreGraphics(unsigned state);
  unsigned beginContainer(const QRectF& destination, const QRectF& source, int unit = kUnitPixel);
  unsigned beginContainer2();
  bool endContainer(unsigned state);
  bool comment(std::span<const std::uint8_t> data);  // 6: metafile comments

 private:
  // Saved is only declared here; its contents are what saveGraphics and beginContainer keep for
  // later restoring.
  struct Saved;
  bool ready() const;
  bool strokePath(const GdiPen& pen, const QPainterPath& path);
  bool fillQtPath(const QBrush& brush, const QPainterPath& path);
  bool applyClip(const QPainterPath& area, CombineMode mode);
  // m_clip is stored in device coordinates, so a later world-transform change does not move it;
  // clipArea maps it back into the current world coordinates.
  QPainterPath clipArea() const;  // in world coordinates; empty optional state = no clip

  std::unique_ptr<QPainter> m_painter;
  // Unlike the owning unique_ptr members beside it, m_target is a raw pointer.
  QImage* m_target = nullptr;
  std::optional<QPainterPath> m_clip;  // device coordinates; none = no clip
  CompositingMode m_compositing = CompositingMode::SourceOver;
  QPoint m_origin;
  int m_compositingQuality = 0;
  int m_smoothing = kSmoothingDefault;
  int m_textHint = 0;
  int m_interpolation = kInterpolationDefault;
  int m_pixelOffset = 0;
  int m_pageUnit = 1;
  float m_pageScale = 1.0f;
  unsigned m_textContrast = 4;
  // These entries are the saved states that restoreGraphics and endContainer answer by token.
  std::vector<std::unique_ptr<Saved>> m_saved;
  unsigned m_nextState = 1;
};

}  // namespace lz::gdi
