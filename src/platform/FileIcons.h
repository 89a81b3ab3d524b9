#pragma once

#include <optional>
#include <string_view>

#include "drawing/RgbaImage.h"

namespace lz {

// The desktop's icons, rendered as 32×32 pictures with an alpha channel.
class FileIcons {
 public:
  virtual ~FileIcons() = default;
  // The icon of the file type registered for `extension` (".docx"); nullopt when the
  // extension has no registered type or the type has no icon.
  virtual std::optional<RgbaImage> typeIcon(std::string_view extension) = 0;
  // The icon the desktop shows for an ordinary file with that extension, generic ones included.
  virtual std::optional<RgbaImage> documentIcon(std::string_view extension) = 0;
  // An icon of the theme by name, or an image file by absolute path (a desktop entry's Icon).
  virtual std::optional<RgbaImage> namedIcon(std::string_view nameOrPath) = 0;
  // The icon of a program file (an executable without a desktop entry of its own).
  virtual std::optional<RgbaImage> programIcon() = 0;

  // The program's own 32×32 pictures, drawn by the program.
  virtual RgbaImage folderPicture() = 0;    // a yellow folder
  virtual RgbaImage programPicture() = 0;   // an application window
  virtual RgbaImage documentPicture() = 0;  // a blank page
};

}  // namespace lz
