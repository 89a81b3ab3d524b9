#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace lz {

// Switches a top-level window's always-on-top state without re-creating its native window
// (re-creating flickers and, from inside a closing dialog, can pull the window away under
// Qt's feet). With a window manager the change is an EWMH _NET_WM_STATE request; without
// one, the state property is written directly and the window raised.
void setStaysOnTop(QWidget& window, bool onTop);

// Where the X server has a top-level window's client area, in global logical pixels (a round trip).
// Right after a window manager has taken a new window in, the position Qt reports can be the
// one inside the manager's frame; this one is the truth. Nothing without X or a native window.
std::optional<QPoint> serverPosition(const QWidget& window);

}  // namespace lz
