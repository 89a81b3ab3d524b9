#pragma once

class QWidget;

namespace lz {

// Switches a top-level window's always-on-top state without re-creating its native window
// (re-creating flickers and, from inside a closing dialog, can pull the window away under
// Qt's feet). With a window manager the change is an EWMH _NET_WM_STATE request; without
// one, the state property is written directly and the window raised.
void setStaysOnTop(QWidget& window, bool onTop);

}  // namespace lz
