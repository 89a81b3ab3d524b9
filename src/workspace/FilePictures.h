#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drawing/RgbaImage.h"
#include "workspace/ItemListData.h"

namespace lz {

class FileIcons;

// An icon as PNG bytes with transparency: the icon is drawn over white and every pixel's
// alpha is taken from how much white shows through (see the .cpp for the exact rule).
std::vector<std::uint8_t> iconToPicture(const RgbaImage& icon);

// The 32×32 pictures that stand for files, cached per extension for the whole run.
class FilePictures {
 public:
  explicit FilePictures(FileIcons& icons) : m_icons(icons) {}

  // The registered type's icon; ProgramPicture for ".exe" and DocumentPicture otherwise
  // when the type or its icon is missing.
  Picture fileTypePicture(const std::string& extension);
  // The desktop's picture for a new document with that extension.
  Picture extensionPicture(const std::string& extension);
  // The icon of a program, shortcut or directory added to the tools list, as stored in
  // 程序图标; empty bytes when the path has none (a directory, a missing file, a document).
  std::vector<std::uint8_t> toolIconBytes(const std::string& path);

  Picture folderPicture();
  Picture programPicture();
  Picture documentPicture();

  // Where the desktop entries that name programs' icons are looked up; the desktop's
  // application folders unless set.
  void setApplicationFolders(std::vector<std::filesystem::path> folders) { m_applicationFolders = std::move(folders); }

 private:
  static Picture share(std::vector<std::uint8_t> bytes);

  FileIcons& m_icons;
  std::map<std::string, Picture> m_typePictures;
  std::map<std::string, Picture> m_extensionPictures;
  Picture m_folder, m_program, m_document;
  std::vector<std::filesystem::path> m_applicationFolders;
};

}  // namespace lz
