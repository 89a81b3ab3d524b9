#pragma once

namespace lz {

struct MonitorPoint {
  int x = 0;
  int y = 0;
  bool operator==(const MonitorPoint&) const = default;
};

struct MonitorRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where the strip opens: left of the main window when there is room for it there (the main
// window's left edge beyond strip width + 8), otherwise just right of the avatar frame
// (given in main-window coordinates); 30 pixels below the main window's top.
MonitorPoint monitorWindowPlacement(const MonitorRect& mainWindow, const MonitorRect& avatarFrame, int monitorWidth);

struct MonitorMouseStep {
  MonitorPoint position;     // the strip's new top-left corner
  bool pointerOver = false;  // the pointer is over the strip: it stays open from now on
  // Nothing moved, and further ticks change nothing until the pointer crosses the strip's
  // pixels (which the window system reports) or the strip is moved: the watch may pause.
  bool settled = false;
};

// One tick of the pointer watch. With the pointer over the strip (borders included) it
// snaps to the top, left and right screen edges within 8 pixels; otherwise a strip at one
// of those edges slides one step further out until 2 pixels of it remain visible. The strip
// docks only once the pointer has been over it (`entered`): a strip that has just opened
// beside the avatar, or at the edge where it was left, stays in sight until then.
MonitorMouseStep monitorMouseStep(MonitorPoint pointer, const MonitorRect& window, int screenWidth,
                                  bool entered = true);

// The pointer is over the strip, borders included.
bool pointerOverStrip(MonitorPoint pointer, const MonitorRect& strip);
// The pointer is on its way from the avatar to the strip: inside the smallest rectangle that
// holds both (in screen coordinates).
bool pointerBetweenAvatarAndStrip(MonitorPoint pointer, const MonitorRect& avatar, const MonitorRect& strip);

enum class MonitorHoverAction { None, Open, Close };

// The main window's half-second check: open the strip while the pointer rests on the avatar,
// close it once the pointer has left unless the strip asked to stay (`keepOpen`: the pointer
// has been over the strip, or the user dragged it). `pointerTowardsStrip`:
// the pointer is over the strip or between it and the avatar right now, which keeps the strip
// whatever the strip's own pointer watch has seen so far.
MonitorHoverAction monitorHoverAction(bool open, bool keepOpen, bool pointerOverAvatar,
                                      bool pointerTowardsStrip = false);

}  // namespace lz
