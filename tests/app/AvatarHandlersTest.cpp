/*
 * Checks how the avatar handlers drive an AvatarBox, the file dialog, auto-hide and the settings
 * file. RecordingBox logs each call as "default" or as the picture path, and WatchingUi samples
 * AutoHide while the dialog is open. That lets one case check what was shown, what was saved and
 * whether hiding was held off.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/AvatarHandlers.h"
#include "platform/fake/FakeUi.h"
#include "settings/IniFile.h"
#include "shell/AutoHide.h"
#include "support/TempFolder.h"

namespace lz {
namespace {

struct RecordingBox : AvatarBox {
  std::vector<std::string> shown;  // "default" or the picture's path
  void showDefault() override { shown.push_back("default"); }
  void showPicture(const std::string& path) override { shown.push_back(path); }
};

TEST(AvatarHandlersTest, SavedPathOrDefaultAtStart) {
  struct Case {
    std::string saved;
    std::string shown;
  };
  // An empty saved path shows the default picture; any other path is shown as it is.
  for (const Case& c : {Case{"", "default"}, Case{"/pictures/我.png", "/pictures/我.png"}}) {
    RecordingBox box;
    showSavedAvatar(box, c.saved);
    EXPECT_EQ(box.shown, std::vector<std::string>{c.shown}) << c.saved;
  }
}

// Holds whether the panel could hide itself while the file dialog was open.
class WatchingUi : public FakeUi {
 public:
  explicit WatchingUi(AutoHide& autoHide) : m_autoHide(autoHide) {}
  std::string openFileDialog(std::string_view title, std::string_view filter) override {
    // Sampled before the dialog's answer is returned, so it shows whether chooseAvatar turned
    // auto-hide off before asking.
    hideableWhileOpen = m_autoHide.enabled();
    return FakeUi::openFileDialog(title, filter);
  }
  bool hideableWhileOpen = true;

 private:
  AutoHide& m_autoHide;
};

TEST(AvatarHandlersTest, ChoosingAPictureShowsAndSavesIt) {
  test::TempFolder folder("lz-avatar");
  // A settings file inside a plain file can never be written.
  std::ofstream(folder / "blocker") << "x";
  struct Case {
    const char* name;
    std::string answer;
    std::filesystem::path config;
    AvatarChoice result;
    std::vector<std::string> shown;
    std::string saved;
  };
  const std::string picture = "/home/用户/头像.png";
  // The empty answer stands for a cancelled dialog, so nothing is shown or saved. A config path
  // under the plain file makes the save fail, so the picture is shown but reads back empty, giving
  // ShownOnly.
  const std::vector<Case> cases = {
      {"cancelled", "", folder / "config.ini", AvatarChoice::Cancelled, {}, ""},
      {"chosen", picture, folder / "config.ini", AvatarChoice::Saved, {picture}, picture},
      {"unwritable", picture, folder / "blocker" / "config.ini", AvatarChoice::ShownOnly, {picture}, ""},
  };
  for (const Case& c : cases) {
    // Removed first so that a path saved by an earlier case is not read back by a later one.
    std::filesystem::remove(folder / "config.ini");
    AutoHide autoHide;
    WatchingUi ui(autoHide);
    if (!c.answer.empty()) ui.fileAnswers.push_back(c.answer);
    IniFile settings(c.config);
    RecordingBox box;
    EXPECT_EQ(chooseAvatar(box, ui, autoHide, settings), c.result) << c.name;
    EXPECT_EQ(box.shown, c.shown) << c.name;
    EXPECT_EQ(settings.readSetting("image", "image"), c.saved) << c.name;
    ASSERT_EQ(ui.shown.size(), 1u) << c.name;
    EXPECT_EQ(ui.shown[0].text, kAvatarFilter) << c.name;
    // In every case auto-hide was off while the dialog was open and is on again afterwards.
    EXPECT_FALSE(ui.hideableWhileOpen) << c.name;
    EXPECT_TRUE(autoHide.enabled()) << c.name;
  }
}

}  // namespace
}  // namespace lz
