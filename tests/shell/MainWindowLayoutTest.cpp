/*
 * Checks layoutMainWindow, reached through layoutAt, against the design geometry: sizes below the
 * minimum are raised, controls at the minimum land where expected, the header font steps with the
 * window width, and reachablePlacement moves a saved frame back onto the primary screen only when
 * too little of it shows.
 */
#include <gtest/gtest.h>

#include "shell/MainWindowLayout.h"

namespace lz {
namespace {

WindowLayout layoutAt(int w, int h) {
  return layoutMainWindow(w, h, mainWindowDesignGeometry(), 4);
}

TEST(MainWindowLayout, SmallSizesRiseToTheMinimum) {
  // 300 by 300 is raised to the 441 by 454 minimum in both directions.
  const WindowLayout layout = layoutAt(300, 300);
  EXPECT_EQ(layout.width, 441);
  EXPECT_EQ(layout.height, 454);
}

TEST(MainWindowLayout, MinimumSizePlacesControlsAsDesigned) {
  const WindowLayout layout = layoutAt(441, 454);
  const auto& c = layout.controls;
  EXPECT_EQ(c.at("WorkspaceTabs").width, 422);
  EXPECT_EQ(c.at("WorkspaceTabs").height, 299);
  EXPECT_EQ(c.at("ItemList").height, 295);
  EXPECT_EQ(c.at("MemoList").height, 295);
  EXPECT_EQ(c.at("SearchResultList").height, 243);
  for (const char* id : {"CalculatorButton", "ShutdownButton", "QqRecordButton", "ShutdownCountdownLabel"})
    EXPECT_EQ(c.at(id).y, 392) << id;
  EXPECT_EQ(c.at("CloseIcon").x, 405);
  EXPECT_EQ(c.at("PinIcon").x, 381);
  EXPECT_EQ(c.at("StatusLabel").y, 352);
  EXPECT_EQ(c.at("BottomBar").width, 441);
  // Right-aligned countdown and centred search row.
  EXPECT_EQ(c.at("ShutdownCountdownLabel").x, 2 + 421 - 72);
  // The lists are the 422-pixel tab width less 4 and 26, so 392 wide; the search row is centred in
  // that width and offset by 35, giving (392 - 183) / 2 + 35 = 104 + 35 = 139 with integer
  // division.
  const int listWidth = 422 - 4 - 26;
  EXPECT_EQ(c.at("ItemList").width, listWidth);
  EXPECT_EQ(c.at("SearchNameEdit").x, (listWidth - 165 - 18) / 2 + 35);
  EXPECT_EQ(c.at("SearchStartButton").x, c.at("SearchNameEdit").x + 167);
  EXPECT_EQ(c.at("SearchScopeCombo").x, c.at("SearchNameEdit").x + 165 - 98);
  EXPECT_EQ(c.at("FolderPathEdit").x, c.at("FolderNameEdit").x);
  // The small buttons keep their design left positions.
  EXPECT_EQ(c.at("CmdButton").x, 109);
}

TEST(MainWindowLayout, HeaderFontFollowsItsWidth) {
  struct Case {
    int width;
    int pt;
  };
  // Boundaries are checked on both sides: widths up to 523 give 8 pt, 524 to 586 give 10 pt, and
  // 587 or more give 12 pt.
  for (const Case& c : {Case{441, 8}, Case{523, 8}, Case{524, 10}, Case{586, 10}, Case{587, 12}, Case{900, 12}})
    EXPECT_EQ(layoutAt(c.width, 500).headerLabel2FontPt, c.pt) << c.width;
}

TEST(MainWindowLayout, ASavedFrameOutOfReachComesOntoThePrimaryScreen) {
  const Rect left{0, 0, 1280, 1000};
  const Rect right{1280, 0, 1920, 1040};
  struct Case {
    const char* what;
    Rect frame;
    std::vector<Rect> screens;
    std::optional<std::pair<int, int>> expected;
  };
  // A 441-wide frame at x 1260 on a 1280-wide screen shows 20 columns and is moved, while at 1259
  // it shows 21 and stays; a top of -481 with height 500 leaves 19 rows showing. A frame that is
  // moved goes to (50, 50).
  const Case cases[] = {
      {"on a screen", {100, 100, 441, 500}, {left}, std::nullopt},
      {"on the second screen", {2000, 100, 441, 500}, {left, right}, std::nullopt},
      {"the second screen is gone", {2000, 100, 441, 500}, {left}, std::pair{50, 50}},
      {"only a 20-pixel border shows", {1260, 100, 441, 500}, {left}, std::pair{50, 50}},
      {"21 pixels show", {1259, 100, 441, 500}, {left}, std::nullopt},
      {"above the screen", {100, -481, 441, 500}, {left}, std::pair{50, 50}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reachablePlacement(c.frame, c.screens, c.screens.front()), c.expected) << c.what;
  // With no screens and no primary screen there is nowhere to move the frame, so the result is
  // nullopt.
  EXPECT_EQ(reachablePlacement({5000, 0, 441, 500}, {}, std::nullopt), std::nullopt) << "no screen at all";
}

}  // namespace
}  // namespace lz
