// A stand-in for the screenshot tool in end-to-end tests: started with "--snip" (what the panel
// runs for F2) it shows a window named "lz-stand-in-overlay" at once and closes it again on
// Esc. Writes what happened to "stand-in.log" beside itself.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each Esc grab is repeated for these modifier combinations, because X matches grabs on the exact
// modifier state and a lock that is on would otherwise hide the key.
constexpr std::uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Set at the start of main, before the first note.
std::filesystem::path g_log;

void note(const std::string& line) {
  // Each note opens, appends and closes the file, so lines written before the process is killed
  // stay. The pid tells the lines of separate runs apart.
  std::ofstream(g_log, std::ios::app) << line << " " << getpid() << std::endl;
}

xcb_keycode_t keycodeOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
  // The keycode list may be null; 0 is returned when the keysym has no keycode.
  const xcb_keycode_t code = codes ? codes[0] : 0;
  std::free(codes);
  return code;
}

void grab(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t code, std::uint16_t mods, bool on) {
  for (std::uint16_t lock : kLocks) {
    if (on)
      xcb_grab_key(c, 1, root, mods | lock, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    else
      xcb_ungrab_key(c, code, root, mods | lock);
  }
  // Flushed so the grab requests reach the server before the loop next waits.
  xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  g_log = std::filesystem::absolute(argv[0]).parent_path() / "stand-in.log";
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
  // Looked up once; key presses are compared against this code further down.
  const xcb_keycode_t escape = keycodeOf(symbols, 0xFF1B);
  const bool snip = argc > 1 && std::strcmp(argv[1], "--snip") == 0;
  note(snip ? "started --snip" : "started");

  xcb_window_t overlay = 0;
  // When true, the first loop pass creates the overlay at once, without waiting for an event.
  bool pending = snip;
  while (true) {
    xcb_generic_event_t* event = nullptr;
    if (!pending) {
      event = xcb_wait_for_event(c);
      // A null event means the connection is gone, which ends the loop.
      if (!event) break;
    }
    // The top bit of response_type marks events sent by another client, so it is masked off before
    // the type is compared.
    if (pending || (event->response_type & 0x7F) == XCB_KEY_PRESS) {
      // press is null on the pending pass, because no event was read; the else branch checks for
      // that.
      const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
      if (pending) {
        pending = false;
        overlay = xcb_generate_id(c);
        const std::uint32_t values[] = {screen->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, overlay, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const char name[] = "lz-stand-in-overlay";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, overlay, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, std::strlen(name),
                            name);
        // As toolkits do, so the window can be found by its program.
        xcb_intern_atom_reply_t* pidAtom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
        if (pidAtom) {
          const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, overlay, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
          std::free(pidAtom);
        }
        xcb_map_window(c, overlay);
        // Esc is grabbed on the root window only while the overlay is up, so it reaches this
        // process whatever has the focus.
        grab(c, screen->root, escape, 0, true);
        note("snip");
      } else if (press && press->detail == escape && overlay) {
        xcb_destroy_window(c, overlay);
        overlay = 0;
        grab(c, screen->root, escape, 0, false);
        note("closed");
      }
    }
    // On the pending pass event is null, and free does nothing.
    std::free(event);
  }
  xcb_key_symbols_free(symbols);
  xcb_disconnect(c);
  return 0;
}
