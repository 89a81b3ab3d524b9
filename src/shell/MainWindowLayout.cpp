/*
 * Holds the main window's design geometry and two pure calculations on it. layoutMainWindow copies
 * a geometry map and clamps the requested size to the minimums. It then rewrites the sizes and
 * positions of the controls that stretch with the window or follow its edges. reachablePlacement
 * decides whether a saved frame must move onto the primary screen. Neither touches a widget: the
 * caller passes in the current geometry and the tab control's frame width, and applies the
 * returned values itself.
 */
#include "shell/MainWindowLayout.h"

namespace lz {

// Built once, on the first call, as a function-local static and returned by reference, so callers
// copy it before changing anything.
const ControlGeometry& mainWindowDesignGeometry() {
  static const ControlGeometry geometry = {
      {"WorkspaceTabs", {0, 53, 204, 228}},
      {"ItemList", {24, 3, 168, 224}},
      {"MemoList", {24, 2, 178, 224}},
      {"SearchNameEdit", {25, 6, 165, 20}},
      {"SearchStartButton", {191, 8, 18, 18}},
      {"SearchStopButton", {190, 28, 18, 18}},
      {"SearchScopeLabel", {29, 28, 56, 16}},
      // The designer left this list at top -34, outside the tab; it belongs in the scope row.
      {"SearchScopeCombo", {119, 26, 98, 20}},
      {"SearchResultList", {24, 49, 178, 177}},
      {"FolderPathHintLabel", {86, 48, 154, 24}},
      {"FolderPathEdit", {86, 73, 154, 32}},
      {"FolderNameHintLabel", {86, 130, 154, 24}},
      {"FolderNameEdit", {86, 154, 154, 32}},
      {"AddFolderButton", {86, 222, 154, 40}},
      {"AvatarFrame", {0, 0, 52, 52}},
      {"AvatarPicture", {6, 6, 40, 40}},
      {"HeaderLabel", {52, 3, 132, 17}},
      {"HeaderLabel1", {52, 20, 132, 17}},
      {"HeaderLabel2", {52, 37, 132, 17}},
      {"PinIcon", {440, 0, 24, 24}},
      {"CloseIcon", {464, 0, 24, 24}},
      {"WebSearchIcon", {9, 290, 16, 16}},
      {"WebSearchEdit", {37, 288, 152, 18}},
      {"BottomBar", {-2, 312, 204, 6}},
      {"StatusLabel", {2, 283, 200, 30}},
      {"SettingsButton", {2, 319, 57, 29}},
      {"CalculatorButton", {59, 328, 18, 18}},
      {"BrowserButton", {83, 328, 18, 18}},
      {"CmdButton", {109, 328, 18, 18}},
      {"MyComputerButton", {134, 328, 18, 18}},
      {"ScreenshotButton", {159, 328, 30, 18}},
      {"OcrButton", {192, 328, 24, 18}},
      {"EverythingButton", {226, 328, 24, 18}},
      {"QqScreenshotButton", {260, 328, 30, 18}},
      {"QqOcrButton", {295, 328, 30, 18}},
      {"QqTranslateButton", {325, 328, 30, 18}},
      {"QqRecordButton", {361, 328, 30, 18}},
      {"ShutdownButton", {394, 328, 18, 18}},
      {"ShutdownCountdownLabel", {413, 329, 72, 16}},
  };
  return geometry;
}

WindowLayout layoutMainWindow(int width, int height, const ControlGeometry& current, int tabFrameWidth) {
  WindowLayout out;
  // Starts from a copy of `current`, so any value not rewritten below passes through unchanged;
  // map operator[] would insert a zero Rect for an id missing from `current`.
  out.controls = current;
  auto& c = out.controls;
  // Heights at or below the minimum become the minimum, e.g. 300 gives H = 454.
  const int H = height <= kMinimumWindowHeight ? kMinimumWindowHeight : height;

  // Everything vertical derives from H. For H = 500 the tabs are 345 tall, the item and memo lists
  // 341, the result list 289, the status label sits at y 398 and the bottom buttons at y 438.
  c["WorkspaceTabs"].height = H - 155;
  const int T = c["WorkspaceTabs"].height;
  c["ItemList"].height = T - 4;
  c["MemoList"].height = T - 4;
  c["SearchResultList"].height = T - 56;
  c["StatusLabel"].y = H - 102;
  c["WebSearchEdit"].y = H - 95;
  c["WebSearchIcon"].y = H - 95;
  c["BottomBar"].y = H - 70;
  c["SettingsButton"].y = H - 66;
  for (const char* id : {"CalculatorButton", "BrowserButton", "MyComputerButton", "ShutdownButton", "CmdButton",
                         "QqTranslateButton", "QqRecordButton", "EverythingButton", "ScreenshotButton", "OcrButton",
                         "QqScreenshotButton", "QqOcrButton", "ShutdownCountdownLabel"})
    c[id].y = H - 62;

  // For W = 600 and a tab frame width of 4: tabs 581 wide, C = 577, the three lists 551, status
  // label 580, header labels 530, web search edit 549.
  const int W = width <= kMinimumWindowWidth ? kMinimumWindowWidth : width;
  c["WorkspaceTabs"].width = W - 19;
  const int C = c["WorkspaceTabs"].width - tabFrameWidth;
  for (const char* id : {"ItemList", "MemoList", "SearchResultList"}) c[id].width = C - 26;
  c["StatusLabel"].width = W - 20;
  for (const char* id : {"HeaderLabel", "HeaderLabel1", "HeaderLabel2"}) c[id].width = W - 70;
  c["WebSearchEdit"].width = W - 51;
  c["BottomBar"].width = W;

  const int header2Width = c["HeaderLabel2"].width;
  // The header label is W − 70 wide, so the font goes to 10 pt once W passes 523 and to 12 pt once
  // it passes 586; W = 600 gives width 530 and 12 pt.
  out.headerLabel2FontPt = header2Width > 516 ? 12 : header2Width > 453 ? 10 : 8;

  // The search and folder controls are centred on the item list's new width; their own widths come
  // from `current` unchanged.
  const int L = c["ItemList"].width;
  Rect& nameEdit = c["SearchNameEdit"];
  // Centres the edit plus the start button in L, then shifts 35 right. With L = 551, edit 165 and
  // button 18: (551 − 183) / 2 + 35 = 219; the cast truncates the double.
  nameEdit.x = static_cast<int>((L - nameEdit.width - c["SearchStartButton"].width) / 2.0 + 35);
  // The start button sits 2 pixels right of the edit, and the stop button, scope label and combo
  // take their x from these two, so the search rows move as one block with the combo's right edge
  // on the edit's right edge.
  c["SearchStartButton"].x = nameEdit.x + nameEdit.width + 2;
  c["SearchScopeLabel"].x = nameEdit.x;
  c["SearchStopButton"].x = c["SearchStartButton"].x;
  c["SearchScopeCombo"].x = nameEdit.x + nameEdit.width - c["SearchScopeCombo"].width;
  Rect& folderName = c["FolderNameEdit"];
  // The folder controls share one left edge: with L = 551 and width 154, (551 − 154) / 2 + 22 =
  // 220.5, truncated to 220.
  folderName.x = static_cast<int>((L - folderName.width) / 2.0 + 22);
  for (const char* id : {"FolderPathEdit", "AddFolderButton", "FolderNameHintLabel", "FolderPathHintLabel"})
    c[id].x = folderName.x;

  const Rect& status = c["StatusLabel"];
  // Right-aligns the countdown to the status label, which already has its new width from above;
  // moving this before that step would use the old width.
  c["ShutdownCountdownLabel"].x = status.x + status.width - c["ShutdownCountdownLabel"].width;
  // The icons follow the right edge: for W = 600, close at x 564 and pin at 540.
  c["CloseIcon"].x = W - 36;
  c["PinIcon"].x = W - 60;

  // The clamped size is returned so the caller resizes the window to at least the minimum.
  out.width = W;
  out.height = H;
  return out;
}

std::optional<std::pair<int, int>> reachablePlacement(const Rect& frame, const std::vector<Rect>& screenAreas,
                                                      const std::optional<Rect>& primaryArea) {
  // The frame without a 20-pixel border, as an exclusive range; an empty one meets nothing.
  const int left = frame.x + 20, top = frame.y + 20;
  // Example: a frame at (100, 100), 300 × 200, gives x 120..380 and y 120..280. A frame 40 pixels
  // or less wide or tall gives an empty range, which no area meets.
  const int right = frame.x + frame.width - 20, bottom = frame.y + frame.height - 20;
  for (const Rect& area : screenAreas) {
    // The ends are exclusive on both sides, so an area that only touches the inner range does not
    // count; one overlapping area is enough to leave the frame where it is.
    if (left < right && top < bottom && left < area.x + area.width && area.x < right && top < area.y + area.height &&
        area.y < bottom)
      return std::nullopt;
  }
  if (!primaryArea) return std::nullopt;
  // Only the primary area's origin decides the result; the frame's size plays no part.
  return std::pair{primaryArea->x + 50, primaryArea->y + 50};
}

}  // namespace lz
