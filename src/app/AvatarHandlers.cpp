/*
 * Puts the saved avatar picture in the box at start and, on a click, lets the user pick a new
 * picture, shows it and stores its path in the settings.
 */
#include "app/AvatarHandlers.h"

#include "platform/Ui.h"
#include "settings/IniFile.h"
#include "shell/DialogGuard.h"

namespace lz {

void showSavedAvatar(AvatarBox& box, const std::string& savedPath) {
  if (savedPath.empty())
    box.showDefault();
  else
    box.showPicture(savedPath);
}

AvatarChoice chooseAvatar(AvatarBox& box, Ui& ui, AutoHide& autoHide, IniFile& settings) {
  std::string path;
  {
    DialogGuard guard(autoHide);
    path = ui.openFileDialog("", kAvatarFilter);
  }
  if (path.empty()) return AvatarChoice::Cancelled;
  box.showPicture(path);
  // A failed write still leaves the chosen picture shown; ShownOnly reports that to the caller.
  return settings.writeSetting("image", "image", path) ? AvatarChoice::Saved : AvatarChoice::ShownOnly;
}

}  // namespace lz
