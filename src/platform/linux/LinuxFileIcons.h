#pragma once

#include <QMimeDatabase>

#include "platform/FileIcons.h"

namespace lz {

// File-type icons from the shared MIME database and the desktop's icon theme (Adwaita, then
// hicolor, when the session names no theme). Runs on the GUI thread only.
class LinuxFileIcons final : public FileIcons {
 public:
  LinuxFileIcons();

  std::optional<RgbaImage> typeIcon(std::string_view extension) override;
  std::optional<RgbaImage> documentIcon(std::string_view extension) override;
  std::optional<RgbaImage> namedIcon(std::string_view nameOrPath) override;
  std::optional<RgbaImage> programIcon() override;

  RgbaImage folderPicture() override;
  RgbaImage programPicture() override;
  RgbaImage documentPicture() override;

 private:
  QMimeDatabase m_mimes;
};

}  // namespace lz
