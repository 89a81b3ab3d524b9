#pragma once

class QWidget;

namespace lz {

// Returns once a shown top-level window's first frame is on the screen (or after `limitMs`
// when the window system never exposes it, e.g. a window manager that starts it iconic).
// Clicks, keys and socket traffic wait meanwhile, so none reaches a program half started.
void showFirstFrame(QWidget& window, int limitMs = 500);

}  // namespace lz
