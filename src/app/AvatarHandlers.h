#pragma once

#include <string>
#include <string_view>

namespace lz {

class AutoHide;
class IniFile;
class Ui;

// The picture box at the top of the panel: a picture the user chose, else the program's own.
class AvatarBox {
 public:
  virtual ~AvatarBox() = default;
  virtual void showDefault() = 0;
  // An unreadable picture leaves the box empty; the path is kept all the same.
  virtual void showPicture(const std::string& path) = 0;
};

inline constexpr std::string_view kAvatarFilter = "所有支持格式(*.jpg;*.bmp;*.ico;*.png) (*.jpg *.bmp *.ico *.png)";
// Shown while the pointer rests on the box.
inline constexpr std::string_view kAvatarTip = "单击设置自定义图标";

// At start: the picture saved in the settings, the default one when none was saved.
void showSavedAvatar(AvatarBox& box, const std::string& savedPath);

enum class AvatarChoice {
  Cancelled,
  Saved,
  // Shown, but the settings file could not be written: the next start shows the picture
  // saved before.
  ShownOnly,
};

// A click on the box: asks for a picture while the panel stays out, shows it and saves its
// path for the next start.
AvatarChoice chooseAvatar(AvatarBox& box, Ui& ui, AutoHide& autoHide, IniFile& settings);

}  // namespace lz
