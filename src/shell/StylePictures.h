#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "shell/ColourStyle.h"

// Every picture of the main window is drawn here at run time; the program carries no artwork.
namespace lz::pictures {

QColor toQColor(const Rgb& rgb);

// Header background: light at the top, the style's colour in the middle, darker at the bottom.
QImage header(const ColourStyle& style);
// Bottom bar strip, 213 × 6, lighter towards the middle.
QImage bottomBar(const ColourStyle& style);
// The twelve tab pictures: 2k is style 2k's normal picture, 2k + 1 its hot one.
QPixmap tabPicture(int index);
inline constexpr int kTabPictureCount = 12;

QPixmap pin(bool pinned);                       // 36 × 36
QPixmap closeIcon();                            // 24 × 24
QPixmap defaultAvatar();                        // 40 × 40
QPixmap avatarFrame(const ColourStyle& style);  // 52 × 52
QIcon programIcon();                            // window and tray icon

enum class Glyph { Calculator, Browser, Cmd, MyComputer, SearchStart, SearchStop, WebSearch };
QPixmap glyph(Glyph which, int size);

}  // namespace lz::pictures
