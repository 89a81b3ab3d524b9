#include "platform/linux/WindowStacking.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/ScreenPixels.h"

namespace lz {
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  auto* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

std::vector<xcb_atom_t> readAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  std::vector<xcb_atom_t> atoms;
  auto* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
  if (reply && reply->format == 32) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return atoms;
}

bool windowManagerRunning(xcb_connection_t* connection, xcb_window_t root) {
  auto* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, root, internAtom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
      nullptr);
  const bool running = reply && xcb_get_property_value_length(reply) == 4;
  std::free(reply);
  return running;
}

// Without a window manager nobody answers state requests: keep the property truthful
// ourselves, as a window manager would.
void writeAboveState(xcb_connection_t* connection, xcb_window_t window, bool onTop) {
  const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
  const xcb_atom_t above = internAtom(connection, "_NET_WM_STATE_ABOVE");
  const xcb_atom_t staysOnTop = internAtom(connection, "_NET_WM_STATE_STAYS_ON_TOP");
  std::vector<xcb_atom_t> atoms;
  for (xcb_atom_t atom : readAtoms(connection, window, state))
    if (atom != above && atom != staysOnTop) atoms.push_back(atom);
  if (onTop) atoms.insert(atoms.end(), {above, staysOnTop});
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
  xcb_flush(connection);
}

// The EWMH request a window manager acts on for a mapped window, sent as a normal application.
void requestAboveState(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, bool onTop) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = internAtom(connection, "_NET_WM_STATE");
  event.data.data32[0] = onTop ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
  event.data.data32[1] = internAtom(connection, "_NET_WM_STATE_ABOVE");
  event.data.data32[2] = internAtom(connection, "_NET_WM_STATE_STAYS_ON_TOP");
  event.data.data32[3] = 1;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

}  // namespace

void setStaysOnTop(QWidget& window, bool onTop) {
  const Qt::WindowFlags wanted = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
  QWindow* handle = window.windowHandle();
  if (!handle) {
    // No native window yet: the flag is simply used when it is created.
    window.setWindowFlags(wanted);
    return;
  }
  if (window.windowFlags() == wanted) return;
  // Only the widget's copy of the flags changes: the X11 platform window re-creates its native
  // window at the next show whenever its own stays-on-top flag has changed (a new window id and
  // a flicker at every show after a dialog). The state itself goes to the server directly.
  window.overrideWindowFlags(wanted);

  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const auto native = static_cast<xcb_window_t>(handle->winId());
  if (windowManagerRunning(connection, root) && window.isVisible()) {
    requestAboveState(connection, root, native, onTop);
    return;
  }
  // Unmapped, or nobody to answer requests: the property is what the next map and every
  // reader see.
  writeAboveState(connection, native, onTop);
  if (onTop && window.isVisible()) window.raise();
}

std::optional<QPoint> serverPosition(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!handle || !connection) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  auto* reply = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, static_cast<xcb_window_t>(handle->winId()), root, 0, 0),
      nullptr);
  if (!reply) return std::nullopt;
  const QPoint position(reply->dst_x, reply->dst_y);
  std::free(reply);
  return logicalFromDevice(position);
}

}  // namespace lz
