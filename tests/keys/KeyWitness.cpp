// Another program on the desktop for the key tests: a small text box that keeps what is typed
// into it, and optionally holds global keys of its own, as any program may.
//
//   lz_key_witness <folder> [--grab ctrl+alt+k] [--grab shift+j] …
//
// Writes <folder>/typed.txt (every character typed into its window, as typed), appends a line
// "<chord>" to <folder>/grabbed.log whenever one of its own keys is pressed, and writes
// <folder>/ready once its window has the focus and its keys are held ("taken <chord>" lines
// name the keys another client held first).
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

struct Grab {
  std::string name;
  std::uint16_t modifiers = 0;
  xcb_keycode_t keycode = 0;
};

xcb_keysym_t keysymOf(const std::string& key) {
  if (key.size() == 1) return static_cast<unsigned char>(key[0]);
  if (key.size() >= 2 && (key[0] == 'f' || key[0] == 'F')) return 0xFFBE + std::atoi(key.c_str() + 1) - 1;
  return 0;
}

// "ctrl+alt+k", "shift+j", "f1".
bool parse(const std::string& text, xcb_key_symbols_t* symbols, Grab& grab) {
  grab.name = text;
  std::string rest = text;
  for (std::size_t plus; (plus = rest.find('+')) != std::string::npos; rest = rest.substr(plus + 1)) {
    const std::string part = rest.substr(0, plus);
    if (part == "ctrl") grab.modifiers |= XCB_MOD_MASK_CONTROL;
    if (part == "alt") grab.modifiers |= XCB_MOD_MASK_1;
    if (part == "shift") grab.modifiers |= XCB_MOD_MASK_SHIFT;
    if (part == "super") grab.modifiers |= XCB_MOD_MASK_4;
  }
  xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysymOf(rest));
  grab.keycode = codes ? codes[0] : 0;
  std::free(codes);
  return grab.keycode != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const std::filesystem::path folder = argv[1];
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);

  std::ofstream ready(folder / "ready.part");
  std::vector<Grab> grabs;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--grab") != 0) continue;
    Grab grab;
    if (!parse(argv[i + 1], symbols, grab)) return 2;
    bool taken = false;
    for (std::uint16_t lock : kLocks)
      if (xcb_generic_error_t* error =
              xcb_request_check(c, xcb_grab_key_checked(c, 1, screen->root, grab.modifiers | lock, grab.keycode,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC))) {
        taken = true;
        std::free(error);
      }
    if (taken) ready << "taken " << grab.name << "\n";
    grabs.push_back(grab);
  }

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 600, 500, 300, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const char name[] = "lz-key-witness";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, std::strlen(name), name);
  xcb_map_window(c, window);
  xcb_flush(c);

  std::ofstream typed(folder / "typed.txt", std::ios::app);
  bool focused = false;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    const int type = event->response_type & 0x7F;
    if (type == XCB_EXPOSE && !focused) {
      // Mapped and shown: take the keyboard, as a window the user clicked into has it.
      xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
      xcb_flush(c);
      focused = true;
      ready.close();
      std::filesystem::rename(folder / "ready.part", folder / "ready");
    } else if (type == XCB_KEY_PRESS) {
      const auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
      const std::uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
      bool own = false;
      for (const Grab& grab : grabs)
        if (press->event == screen->root && grab.keycode == press->detail && grab.modifiers == state) {
          std::ofstream(folder / "grabbed.log", std::ios::app) << grab.name << std::endl;
          own = true;
        }
      if (!own && press->event == window) {
        const xcb_keysym_t keysym =
            xcb_key_symbols_get_keysym(symbols, press->detail, (state & XCB_MOD_MASK_SHIFT) ? 1 : 0);
        if (keysym >= 0x20 && keysym <= 0x7E && !(state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)))
          typed << static_cast<char>(keysym) << std::flush;
        else if (keysym == 0xFF0D)
          typed << '\n' << std::flush;
      }
    }
    std::free(event);
  }
  return 0;
}
