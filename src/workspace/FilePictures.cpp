/*
 * Turns icons from the icon provider into shared PNG pictures for files and tools. Each icon is
 * drawn over opaque white, and every pixel's alpha is rebuilt by comparing that drawing with the
 * icon's own pixel, so the PNG keeps soft edges. FilePictures fills its folder, program, document
 * and per-extension caches lazily and keeps them for its lifetime. A type or extension whose icon
 * is missing or fails to convert caches its fallback, so it is not looked up again. Tool icons are
 * never cached.
 */
#include "workspace/FilePictures.h"

#include <unistd.h>

#include <filesystem>

#include "drawing/GdiObjectLayer.h"
#include "drawing/PngCodec.h"
#include "platform/DesktopEntry.h"
#include "platform/FileIcons.h"

namespace lz {
namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

std::uint32_t withoutAlpha(std::uint32_t c) {
  return c & 0x00FFFFFFu;
}

// Icons with soft edges and shadows keep them: where the icon shows over white exactly as its
// own colour the pixel is opaque; where white (or grey) shows through, the pixel becomes as
// transparent as it is light.
std::uint32_t pictureOf(std::uint32_t overWhite, std::uint32_t own) {
  const unsigned r = redOf(overWhite), g = greenOf(overWhite), b = blueOf(overWhite);
  const unsigned avg = (r + g + b) / 3;
  const bool same = withoutAlpha(own) == withoutAlpha(overWhite);
  if (r == g && g == b && r > 0 && !same) return argb(255 - avg, 255 - avg, 255 - avg, 255 - avg);
  if (same) return argb(255, r, g, b);
  return argb(255 - avg, r, g, b);
}

// Counts as a program by the execute bit or by the extension alone, so an .exe or AppImage without
// the bit still gets a program's icon.
bool isProgramFile(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  return access(path.c_str(), X_OK) == 0 || ext == ".exe" || ext == ".AppImage" || ext == ".appimage";
}

}  // namespace

std::vector<std::uint8_t> iconToPicture(const RgbaImage& icon) {
  GdiBitmap bitmap;
  if (!bitmap.createFromIcon(icon)) return {};
  const int w = static_cast<int>(bitmap.width());
  const int h = static_cast<int>(bitmap.height());
  GdiDeviceContext dc(w, h);
  GdiGraphics graphics;
  if (graphics.createFromHdc(dc)) graphics.clear(kOpaqueWhite);
  graphics.destroy();
  drawIconOver(dc, icon);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) bitmap.setPixel(x, y, pictureOf(dc.at(x, y), bitmap.getPixel(x, y)));
  return bitmap.saveToMemory(kPngFormatGuid);
}

// Wraps the bytes once, so every caller and every cache entry holds the same immutable buffer.
Picture FilePictures::share(std::vector<std::uint8_t> bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

Picture FilePictures::folderPicture() {
  // Built on first use; later calls hand out the same shared picture.
  if (!m_folder) m_folder = share(encodePng(m_icons.folderPicture()));
  return m_folder;
}

Picture FilePictures::programPicture() {
  if (!m_program) m_program = share(encodePng(m_icons.programPicture()));
  return m_program;
}

Picture FilePictures::documentPicture() {
  if (!m_document) m_document = share(encodePng(m_icons.documentPicture()));
  return m_document;
}

Picture FilePictures::fileTypePicture(const std::string& extension) {
  if (auto cached = m_typePictures.find(extension); cached != m_typePictures.end()) return cached->second;
  Picture picture;
  if (auto icon = m_icons.typeIcon(extension)) {
    auto bytes = iconToPicture(*icon);
    if (!bytes.empty()) picture = share(std::move(bytes));
  }
  // Used only when neither the type icon nor its conversion gives bytes. The fallback is cached
  // under the extension too.
  if (!picture) picture = extension == ".exe" ? programPicture() : documentPicture();
  m_typePictures.emplace(extension, picture);
  return picture;
}

Picture FilePictures::extensionPicture(const std::string& extension) {
  if (auto cached = m_extensionPictures.find(extension); cached != m_extensionPictures.end()) return cached->second;
  Picture picture;
  if (auto icon = m_icons.documentIcon(extension)) {
    auto bytes = iconToPicture(*icon);
    if (!bytes.empty()) picture = share(std::move(bytes));
  }
  if (!picture) picture = documentPicture();
  m_extensionPictures.emplace(extension, picture);
  return picture;
}

std::vector<std::uint8_t> FilePictures::toolIconBytes(const std::string& path) {
  std::error_code ec;
  // Directories and missing paths give empty bytes before any icon lookup.
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  std::optional<RgbaImage> icon;
  if (hasDesktopEntryExtension(path)) {
    if (auto entry = readDesktopEntryFile(path); entry && !entry->icon.empty()) icon = m_icons.namedIcon(entry->icon);
  } else if (isProgramFile(path)) {
    // As the desktop shows a program: by its launcher's icon, else by the theme's icon of the
    // program's name, else as a generic program.
    if (m_applicationFolders.empty()) m_applicationFolders = applicationFolders();
    if (const std::string named = iconOfProgram(path, m_applicationFolders); !named.empty())
      icon = m_icons.namedIcon(named);
    if (!icon) icon = m_icons.namedIcon(std::filesystem::path(path).filename().string());
    if (!icon) icon = m_icons.programIcon();
    // Even with no icon at all this gives bytes: a copy of the generic program picture.
    if (!icon) return *programPicture();
  }
  return icon ? iconToPicture(*icon) : std::vector<std::uint8_t>{};
}

}  // namespace lz
