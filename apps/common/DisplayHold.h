#pragma once

#include <xcb/xcb.h>

namespace lz::tools {

// A busy X server may reset a connection that arrives while it is closing another client's, and
// Qt gives up at the first failure. This opens one first, retrying for a moment, and holds it
// until Qt has its own: make one before the QApplication and release() it after.
class DisplayHold {
 public:
  DisplayHold();
  ~DisplayHold() { release(); }
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

  void release();

 private:
  xcb_connection_t* m_connection = nullptr;
};

}  // namespace lz::tools
