#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lz {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// Control identifier -> geometry (children of WorkspaceTabs relative to the tab control).
using ControlGeometry = std::map<std::string, Rect>;

// Design geometry of every visible control of the main window.
const ControlGeometry& mainWindowDesignGeometry();

inline constexpr int kMinimumWindowWidth = 441;
inline constexpr int kMinimumWindowHeight = 454;

struct WindowLayout {
  int width = 0;  // after the minimum rules
  int height = 0;
  ControlGeometry controls;
  int headerLabel2FontPt = 8;
};

// Places the controls for a window of `width` × `height`, starting from `current` geometry.
// `tabFrameWidth` is how much narrower the tab control's client area is than the control.
WindowLayout layoutMainWindow(int width, int height, const ControlGeometry& current, int tabFrameWidth);

// Where the panel goes at start when its saved frame would leave it out of reach (a monitor
// unplugged since): 50 pixels into the primary screen's work area. Nothing when more than a
// 20-pixel border of the frame lies on some screen's work area, or without a primary screen.
std::optional<std::pair<int, int>> reachablePlacement(const Rect& frame, const std::vector<Rect>& screenAreas,
                                                      const std::optional<Rect>& primaryArea);

}  // namespace lz
