#include "platform/linux/XcbMouseWatch.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cstdlib>

#include "platform/linux/ScreenPixels.h"

namespace lz {
namespace {

int codeForButton(std::uint32_t button) {
  switch (button) {
    case 1:
      return 256;
    case 2:
      return 258;
    case 3:
      return 257;
    default:
      return 0;  // wheel and extra buttons are not watched
  }
}

}  // namespace

XcbMouseWatch::~XcbMouseWatch() {
  if (m_connection) xcb_disconnect(m_connection);
}

bool XcbMouseWatch::start(Handler handler) {
  m_handler = std::move(handler);
  m_connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_connection)) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return false;
  }
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection, &xcb_input_id);
  if (!ext || !ext->present) return false;
  m_xinputOpcode = ext->major_opcode;
  auto* version =
      xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
  const bool xi2 = version && version->major_version >= 2;
  std::free(version);
  if (!xi2) return false;

  m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t mask;
  } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
         XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
  xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
  xcb_flush(m_connection);

  m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &XcbMouseWatch::drainEvents);
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &XcbMouseWatch::drainEvents);
  return true;
}

void XcbMouseWatch::sync() {
  if (!m_connection) return;
  // A round trip: every event the server generated before it is in our queue afterwards.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
  drainEvents();
}

void XcbMouseWatch::drainEvents() {
  if (!m_connection) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if ((event->response_type & 0x7F) == XCB_GE_GENERIC && generic->extension == m_xinputOpcode &&
        (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS || generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE)) {
      auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
      const int code = codeForButton(raw->detail);
      const int state = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS ? 1 : 0;
      if (code) {
        auto* pointer = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        // The server answers in device pixels; the handlers compare with widget geometry.
        const QPoint at = logicalFromDevice(pointer ? QPoint(pointer->root_x, pointer->root_y) : QPoint());
        std::free(pointer);
        const int x = at.x();
        const int y = at.y();
        // Handlers may wait while events run; never call them from inside this drain.
        QMetaObject::invokeMethod(
            this,
            [this, code, state, x, y] {
              if (m_handler) m_handler(code, state, x, y);
            },
            Qt::QueuedConnection);
      }
    }
    std::free(event);
  }
}

}  // namespace lz
