/*
 * Pure geometry for the monitor strip: where it opens, how one pointer tick snaps it to a screen
 * edge or slides it out of sight, and whether the hover check opens or closes it. monitorMouseStep
 * combines contains, snapped and slidOut, while the hover check uses the two pointer tests and
 * monitorHoverAction.
 */
#include "monitor/MonitorDocking.h"

#include <algorithm>

namespace lz {
namespace {

constexpr int kSnapDistance = 8;
constexpr int kSlideUpStep = 25;
constexpr int kSlideSideStep = 15;

// The pointer counts as over the strip on its right and bottom border lines too, one pixel
// beyond the strip's own pixels.
bool contains(const MonitorRect& window, MonitorPoint point) {
  return window.left <= point.x && point.x <= window.left + window.width && window.top <= point.y &&
         point.y <= window.top + window.height;
}

bool onOwnPixels(const MonitorRect& window, MonitorPoint point) {
  return window.left <= point.x && point.x < window.left + window.width && window.top <= point.y &&
         point.y < window.top + window.height;
}

// Left and top snap within 8 pixels. The right test comes last and wins when the strip is nearly
// as wide as the screen. With screen width 1920 and strip width 200, left 1715 ≥ 1712 becomes
// 1720.
MonitorPoint snapped(const MonitorRect& window, int screenWidth) {
  MonitorPoint to{window.left, window.top};
  if (to.y <= kSnapDistance) to.y = 0;
  if (to.x <= kSnapDistance) to.x = 0;
  if (to.x >= screenWidth - window.width - kSnapDistance) to.x = screenWidth - window.width;
  return to;
}

// The first rule that matches moves the strip one step; each edge leaves 2 pixels showing.
MonitorPoint slidOut(const MonitorRect& window, int screenWidth) {
  const int width = window.width, height = window.height;
  int left = window.left, top = window.top;
  // The top rule is tried first, so a strip in a corner slides up. With height 100, top goes 0,
  // -25, -50, -75, -100, then the overshoot is set back to -98, where no rule moves it. The side
  // rules likewise slide while more than 4 pixels show, then set the 2-pixel position directly.
  if (top <= 0 && top > 2 - height)
    top -= kSlideUpStep;
  else if (top < 0)
    top = 2 - height;
  else if (left <= 0 && left > 4 - width)
    left -= kSlideSideStep;
  else if (left < 0)
    left = 2 - width;
  else if (left >= screenWidth - width && left < screenWidth - 4)
    left += kSlideSideStep;
  else if (left > screenWidth - width)
    left = screenWidth - 2;
  return {left, top};
}

}  // namespace

MonitorPoint monitorWindowPlacement(const MonitorRect& mainWindow, const MonitorRect& avatarFrame, int monitorWidth) {
  constexpr int kBelowMainTop = 30;
  constexpr int kRoomBeside = 8;
  // With the main window's left at 500 and a strip 300 wide, 500 > 308, so the strip opens at 200,
  // touching the main window's left edge.
  int left = mainWindow.left > monitorWidth + kRoomBeside ? mainWindow.left - monitorWidth
                                                          : mainWindow.left + avatarFrame.left + avatarFrame.width;
  return {left, mainWindow.top + kBelowMainTop};
}

MonitorMouseStep monitorMouseStep(MonitorPoint pointer, const MonitorRect& window, int screenWidth, bool entered) {
  const MonitorPoint current{window.left, window.top};
  if (contains(window, pointer)) {
    // On the border lines the pointer is outside the window for the window system, which
    // would not report it moving away: keep watching there.
    MonitorPoint to = snapped(window, screenWidth);
    // The step is settled only when snapping moved nothing and the pointer is on the strip's own
    // pixels, where the window system will report it leaving.
    return {to, true, to == current && onOwnPixels(window, pointer)};
  }
  // Until the pointer has entered, the strip never moves and the watch may pause.
  if (!entered) return {current, false, true};
  MonitorPoint to = slidOut(window, screenWidth);
  // The step is settled once slidOut has reached its resting place, or when the strip is at no
  // edge.
  return {to, false, to == current};
}

bool pointerOverStrip(MonitorPoint pointer, const MonitorRect& strip) {
  return contains(strip, pointer);
}

bool pointerBetweenAvatarAndStrip(MonitorPoint pointer, const MonitorRect& avatar, const MonitorRect& strip) {
  const int left = std::min(avatar.left, strip.left), top = std::min(avatar.top, strip.top);
  const int right = std::max(avatar.left + avatar.width, strip.left + strip.width);
  const int bottom = std::max(avatar.top + avatar.height, strip.top + strip.height);
  return contains({left, top, right - left, bottom - top}, pointer);
}

MonitorHoverAction monitorHoverAction(bool open, bool keepOpen, bool pointerOverAvatar, bool pointerTowardsStrip) {
  if (!open && pointerOverAvatar) return MonitorHoverAction::Open;
  // Any one of these keeps the strip open: the pointer on the avatar, the pointer heading to the
  // strip, or keepOpen.
  if (open && !pointerOverAvatar && !pointerTowardsStrip && !keepOpen) return MonitorHoverAction::Close;
  return MonitorHoverAction::None;
}

}  // namespace lz
