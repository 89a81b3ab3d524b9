#pragma once

#include <string>

#include "support/ProcessRunner.h"

namespace lz::testing {

// An X server of the test's own, of a size the shared one does not have (a 200 % screen is
// 2560 × 1600), with openbox on it when the run is the window-manager one (LZ_E2E_WM=openbox).
// While it lives, DISPLAY points at it, so xdotool, xclip and Qt in the test use it too.
class OwnDisplay {
 public:
  OwnDisplay(int width, int height);
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  bool ok() const { return !m_name.empty(); }
  const std::string& name() const { return m_name; }

 private:
  Spawned m_server;
  Spawned m_windowManager;
  std::string m_name;
  std::string m_previous;
  bool m_hadPrevious = false;
};

}  // namespace lz::testing
