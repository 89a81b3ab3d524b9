#include <gtest/gtest.h>

#include "shell/MainWindowLayout.h"

namespace lz {
namespace {

WindowLayout layoutAt(int w, int h) {
  return layoutMainWindow(w, h, mainWindowDesignGeometry(), 4);
}

TEST(MainWindowLayout, SmallSizesRiseToTheMinimum) {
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
  for (const Case& c : {Case{441, 8}, Case{523, 8}, Case{524, 10}, Case{586, 10}, Case{587, 12}, Case{900, 12}})
    EXPECT_EQ(layoutAt(c.width, 500).headerLabel2FontPt, c.pt) << c.width;
}

}  // namespace
}  // namespace lz
