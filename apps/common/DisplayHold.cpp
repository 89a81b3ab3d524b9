#include "common/DisplayHold.h"

#include <chrono>
#include <thread>

namespace lz::tools {

DisplayHold::DisplayHold() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const int error = xcb_connection_has_error(connection);
    if (error == 0) {
      m_connection = connection;
      return;
    }
    xcb_disconnect(connection);
    // Without a display there is nothing to wait for: Qt then says what is missing.
    if (error != XCB_CONN_ERROR) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * attempt));
  }
}

void DisplayHold::release() {
  if (m_connection) xcb_disconnect(m_connection);
  m_connection = nullptr;
}

}  // namespace lz::tools
