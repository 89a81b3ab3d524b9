/*
 * Presses a key combination through XTest on the application's own X connection. Each virtual key
 * is turned into a keysym and then into the first keycode the keyboard map gives for it, and the
 * whole combination is dropped if any key has no keycode. Before sending, it waits up to a second
 * for keys the user still holds to be released. It then presses every key in order, releases them
 * in the same order, and makes one round trip so the server has taken the keys before it returns.
 */
#include "tools/XTestKeySender.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "platform/VirtualKeys.h"

namespace lz {
namespace {

// The keymap reply has one bit per keycode, so any nonzero byte means some key is down; a failed
// query counts as no key down and ends the wait at once.
bool anyKeyDown(xcb_connection_t* connection) {
  std::unique_ptr<xcb_query_keymap_reply_t, decltype(&std::free)> reply(
      xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr), &std::free);
  if (!reply) return false;
  for (std::uint8_t byte : reply->keys)
    if (byte) return true;
  return false;
}

void waitForReleasedKeys(xcb_connection_t* connection) {
  QElapsedTimer timer;
  timer.start();
  // Polls every 10 ms and lets the event loop run in between; after 1000 ms it stops waiting even
  // if a key is still held.
  while (anyKeyDown(connection) && timer.elapsed() < 1000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(10);
  }
}

}  // namespace

void XTestKeySender::pressKeys(const std::vector<int>& virtualKeys) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  if (!symbols) return;
  std::vector<xcb_keycode_t> codes;
  for (int vk : virtualKeys) {
    const std::uint32_t keysym = keysymForVirtualKey(vk);
    xcb_keycode_t* found = keysym ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    // Only the first keycode of a keysym is used; a virtual key with keysym 0 adds nothing, which
    // makes codes shorter than virtualKeys.
    if (found && found[0] != XCB_NO_SYMBOL) codes.push_back(found[0]);
    std::free(found);
  }
  xcb_key_symbols_free(symbols);
  if (codes.size() != virtualKeys.size()) return;  // half a combination would be another key

  waitForReleasedKeys(connection);
  // All presses go out before any release, so Ctrl, C is sent as press Ctrl, press C, release
  // Ctrl, release C.
  for (xcb_keycode_t code : codes)
    xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  for (xcb_keycode_t code : codes)
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // A round trip: the server has taken the keys before the action goes on.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

}  // namespace lz
