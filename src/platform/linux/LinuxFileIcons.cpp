/*
 * Turns icon-theme entries into 32×32 RGBA pictures and draws three stand-by pictures by hand. The
 * constructor adds the freedesktop icon folders to Qt's search paths and picks a theme when none
 * is set, so later `fromTheme` lookups can find files. `typeIcon` maps an extension to a MIME type
 * and renders that type's icon, or its generic icon. `documentIcon` and `programIcon` fall back to
 * generic icon names. Every theme icon passes through `render`, which yields nothing when the
 * theme has no such icon; the drawn pictures always succeed.
 */
#include "platform/linux/LinuxFileIcons.h"

#include <QDir>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "drawing/QtImageConvert.h"
#include "platform/linux/QtText.h"

namespace lz {
namespace {

// Edge length in pixels of every picture returned here, whether rendered or drawn.
constexpr int kSize = 32;

// The icon rendered at 32×32, centred on a transparent square when the theme has only
// smaller sizes.
std::optional<RgbaImage> render(const QIcon& icon) {
  if (icon.isNull()) return std::nullopt;
  // Asked for at one device pixel per pixel: on a scaled screen Qt would otherwise hand out a
  // denser pixmap, which a plain picture of 32×32 pixels then draws at a fraction of its size.
  const QPixmap pixmap = icon.pixmap(QSize(kSize, kSize), 1.0);
  if (pixmap.isNull()) return std::nullopt;
  QImage canvas(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  // The aspect ratio is kept, so a 48×24 pixmap becomes 32×16 and is drawn at y = (32 − 16) / 2 =
  // 8.
  QImage image = pixmap.toImage().scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image.setDevicePixelRatio(1.0);
  painter.drawImage((kSize - image.width()) / 2, (kSize - image.height()) / 2, image);
  painter.end();
  return toRgbaImage(canvas);
}

QImage blankPicture() {
  QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// The freedesktop icon folders; some Qt platforms (offscreen, minimal) search none of them.
QStringList xdgIconFolders() {
  // For example, with both variables unset the list is ~/.icons, ~/.local/share/icons,
  // /usr/local/share/icons and /usr/share/icons, in that order.
  QStringList folders{QDir::homePath() + "/.icons"};
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + "/.local/share";
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = "/usr/local/share:/usr/share";
  // Empty entries, left by stray or doubled colons, are dropped so no bare "/icons" folder is
  // added.
  for (const QString& dir : (dataHome + ':' + dataDirs).split(':', Qt::SkipEmptyParts)) folders << dir + "/icons";
  return folders;
}

}  // namespace

LinuxFileIcons::LinuxFileIcons() {
  // Folders Qt already searches stay first; only folders it lacks are appended, so none appears
  // twice.
  QStringList searchPaths = QIcon::themeSearchPaths();
  for (const QString& folder : xdgIconFolders())
    if (!searchPaths.contains(folder)) searchPaths << folder;
  QIcon::setThemeSearchPaths(searchPaths);
  // Without a desktop session Qt knows no theme; the freedesktop default keeps icons coming.
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) QIcon::setThemeName("Adwaita");
  if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName("hicolor");
}

std::optional<RgbaImage> LinuxFileIcons::typeIcon(std::string_view extension) {
  // Anything shorter than two characters returns nothing without a lookup.
  if (extension.size() < 2) return std::nullopt;
  // Matched by name alone: the dummy name "x" followed by the extension goes to the database in
  // extension mode, so no file is read.
  const QMimeType type = m_mimes.mimeTypeForFile("x" + toQt(extension), QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return std::nullopt;  // no registered type
  // The type's own icon name is tried first; its generic icon name is used only when the theme
  // lacks the first.
  return render(QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName())));
}

std::optional<RgbaImage> LinuxFileIcons::documentIcon(std::string_view extension) {
  if (auto icon = typeIcon(extension)) return icon;
  // When the extension has no type icon, the generic text icon is used, then the generic
  // application icon.
  return render(QIcon::fromTheme("text-x-generic", QIcon::fromTheme("application-x-generic")));
}

std::optional<RgbaImage> LinuxFileIcons::namedIcon(std::string_view nameOrPath) {
  if (nameOrPath.empty()) return std::nullopt;
  const QString name = toQt(nameOrPath);
  // A leading slash means an icon file loaded directly; anything else is looked up as a theme
  // name.
  return render(name.startsWith('/') ? QIcon(name) : QIcon::fromTheme(name));
}

std::optional<RgbaImage> LinuxFileIcons::programIcon() {
  return render(QIcon::fromTheme("application-x-executable", QIcon::fromTheme("application-x-generic")));
}

// Coordinates end in .5 so that 1-pixel antialiased outlines fall on whole pixels. The back panel
// with its tab is drawn first, then the gradient front over it.
RgbaImage LinuxFileIcons::folderPicture() {
  QImage image = blankPicture();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor outline(176, 128, 20);
  p.setPen(QPen(outline, 1));
  QPainterPath back;
  back.moveTo(2.5, 7.5);
  back.lineTo(11.5, 7.5);
  back.lineTo(14.5, 10.5);
  back.lineTo(29.5, 10.5);
  back.lineTo(29.5, 26.5);
  back.lineTo(2.5, 26.5);
  back.closeSubpath();
  p.setBrush(QColor(232, 176, 48));
  p.drawPath(back);
  QLinearGradient front(0, 12, 0, 27);
  front.setColorAt(0, QColor(255, 222, 110));
  front.setColorAt(1, QColor(246, 190, 60));
  p.setBrush(front);
  p.drawRoundedRect(QRectF(2.5, 12.5, 27, 14), 1.5, 1.5);
  return toRgbaImage(image);
}

RgbaImage LinuxFileIcons::programPicture() {
  QImage image = blankPicture();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 72, 96), 1));
  p.setBrush(QColor(250, 250, 252));
  p.drawRoundedRect(QRectF(2.5, 4.5, 27, 23), 2, 2);
  QLinearGradient title(0, 5, 0, 10);
  title.setColorAt(0, QColor(84, 140, 220));
  title.setColorAt(1, QColor(40, 96, 184));
  p.setPen(Qt::NoPen);
  p.setBrush(title);
  p.drawRect(QRectF(3, 5, 26, 5));
  p.setBrush(QColor(230, 80, 70));
  p.drawEllipse(QRectF(24.5, 6, 3, 3));
  p.setBrush(QColor(200, 208, 222));
  // Bars sit at y = 13, 17 and 21; the last one is 12 pixels wide instead of 20.
  for (int row = 0; row < 3; ++row) p.drawRect(QRectF(6, 13 + row * 4, row == 2 ? 12 : 20, 2));
  return toRgbaImage(image);
}

// A page with its top-right corner folded over, drawn as a second path on top.
RgbaImage LinuxFileIcons::documentPicture() {
  QImage image = blankPicture();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath page;
  page.moveTo(6.5, 2.5);
  page.lineTo(20.5, 2.5);
  page.lineTo(26.5, 8.5);
  page.lineTo(26.5, 29.5);
  page.lineTo(6.5, 29.5);
  page.closeSubpath();
  p.setPen(QPen(QColor(128, 128, 128), 1));
  p.setBrush(Qt::white);
  p.drawPath(page);
  QPainterPath fold;
  fold.moveTo(20.5, 2.5);
  fold.lineTo(20.5, 8.5);
  fold.lineTo(26.5, 8.5);
  p.setBrush(QColor(226, 226, 226));
  p.drawPath(fold);
  return toRgbaImage(image);
}

}  // namespace lz
