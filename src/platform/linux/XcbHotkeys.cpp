/*
 * Grabs global key chords on the X root window through a separate XCB connection and reports
 * presses to the handler by id. registerHotkey turns a virtual key into a keycode, tests the grab
 * under each lock combination and records a Grab. applyHolds then grabs or releases each record as
 * the suspended and text-entry flags change. drainEvents runs when the socket is readable or the
 * loop is about to block, and queues the handler for matching presses.
 */
#include "platform/linux/XcbHotkeys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>

#include "platform/VirtualKeys.h"

namespace lz {
namespace {

// The server matches modifier state exactly, so each chord is grabbed four times: plain, with
// Lock, with Mod2, and with both.
constexpr std::uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Alt maps to Mod1 and Super to Mod4; any other bits of `modifiers` are dropped.
std::uint16_t xcbModifiers(int modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & kModShift) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & kModControl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & kModAlt) mask |= XCB_MOD_MASK_1;
  if (modifiers & kModSuper) mask |= XCB_MOD_MASK_4;
  return mask;
}

}  // namespace

XcbHotkeys::XcbHotkeys() {
  m_connection = xcb_connect(nullptr, nullptr);
  // On failure m_connection stays null, and every other method checks it and does nothing.
  if (xcb_connection_has_error(m_connection)) {
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    return;
  }
  m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
  m_symbols = xcb_key_symbols_alloc(m_connection);
  m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &XcbHotkeys::drainEvents);
  // Replies read by other calls can queue events without the socket becoming readable.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &XcbHotkeys::drainEvents);
}

XcbHotkeys::~XcbHotkeys() {
  if (!m_connection) return;
  for (const Grab& grab : m_grabs)
    if (grab.held)
      for (std::uint16_t lock : kLockMasks) xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | lock);
  xcb_flush(m_connection);
  xcb_key_symbols_free(m_symbols);
  xcb_disconnect(m_connection);
}

int XcbHotkeys::registerHotkey(int modifiers, int virtualKey) {
  // The id is taken before any check, so a failed registration still uses up a number and returns
  // 0.
  const int id = m_nextId++;
  if (!m_connection || editsText(modifiers, virtualKey)) return 0;
  const std::uint32_t keysym = keysymForVirtualKey(virtualKey);
  xcb_keycode_t* codes = keysym ? xcb_key_symbols_get_keycode(m_symbols, keysym) : nullptr;
  if (!codes) return 0;
  // Only the first keycode that produces the keysym is grabbed.
  const std::uint8_t keycode = codes[0];
  std::free(codes);
  if (keycode == XCB_NO_SYMBOL) return 0;

  const std::uint16_t mask = xcbModifiers(modifiers);
  bool taken = false;
  for (std::uint16_t lock : kLockMasks) {
    // Checked grabs make each request a round trip, so a BadAccess on any of the four combinations
    // is known before the key is recorded.
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(m_connection, 1, m_root, mask | lock, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
      taken = true;  // BadAccess: another client holds this combination
      std::free(error);
    }
  }
  if (taken) {
    // Releases whichever of the four grabs did succeed; an ungrab affects only this client's own
    // grabs.
    for (std::uint16_t lock : kLockMasks) xcb_ungrab_key(m_connection, keycode, m_root, mask | lock);
    xcb_flush(m_connection);
    return 0;
  }
  m_grabs.push_back({mask, keycode, id, editsText(modifiers, virtualKey)});
  // The new record starts as held; applyHolds releases it at once if hotkeys are suspended or text
  // entry is active.
  applyHolds();
  return id;
}

void XcbHotkeys::applyHolds() {
  for (Grab& grab : m_grabs) {
    // A grab is held only while not suspended and, for a text-editing chord, only while no text
    // entry is active.
    const bool hold = !m_suspended && !(m_textEntryActive && grab.editsText);
    if (hold == grab.held) continue;
    grab.held = hold;
    for (std::uint16_t lock : kLockMasks) {
      if (hold)
        xcb_grab_key(m_connection, 1, m_root, grab.modifiers | lock, grab.keycode, XCB_GRAB_MODE_ASYNC,
                     XCB_GRAB_MODE_ASYNC);
      else
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | lock);
    }
  }
  xcb_flush(m_connection);
}

void XcbHotkeys::setTextEntryActive(bool active) {
  if (!m_connection || active == m_textEntryActive) return;
  m_textEntryActive = active;
  applyHolds();
}

void XcbHotkeys::setSuspended(bool suspended) {
  if (!m_connection || suspended == m_suspended) return;
  m_suspended = suspended;
  applyHolds();
  // Round trip: the keys are free (or ours again) before the caller goes on.
  std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void XcbHotkeys::unregisterHotkey(int id) {
  if (!m_connection || id == 0) return;
  const auto grab = std::find_if(m_grabs.begin(), m_grabs.end(), [id](const Grab& g) { return g.id == id; });
  if (grab == m_grabs.end()) return;
  if (grab->held)
    for (std::uint16_t lock : kLockMasks) xcb_ungrab_key(m_connection, grab->keycode, m_root, grab->modifiers | lock);
  xcb_flush(m_connection);
  m_grabs.erase(grab);
}

void XcbHotkeys::drainEvents() {
  if (!m_connection) return;
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    // The top bit marks events sent by another client; masking it treats those as ordinary
    // presses.
    if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
      auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
      // Dropping Lock and Mod2 lets Ctrl with NumLock on (Control|Mod2) match a grab stored as
      // Control.
      const std::uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
      for (const Grab& grab : m_grabs) {
        if (grab.held && grab.keycode == press->detail && grab.modifiers == state) {
          const int id = grab.id;
          std::free(event);
          // Nulled so that the free after the loop does nothing.
          event = nullptr;
          // Deliver through the event loop so a handler that opens a dialog never runs
          // inside this drain.
          QMetaObject::invokeMethod(
              this,
              [this, id] {
                // The handler is read when the queued call runs, so one set after the press still
                // receives it.
                if (m_handler) m_handler(id);
              },
              Qt::QueuedConnection);
          break;
        }
      }
    }
    std::free(event);
  }
}

}  // namespace lz
