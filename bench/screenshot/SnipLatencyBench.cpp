// Time from pressing the snip key (through XTest, as a keyboard would) until the X server maps
// doziz's overlay window, with the tool already running. The first selection after the start
// also builds the overlay window and is reported on its own.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class Display {
 public:
  Display() {
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_symbols = xcb_key_symbols_alloc(m_connection);
    xcb_flush(m_connection);
    m_ok = true;
  }
  ~Display() {
    if (m_symbols) xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
  }
  bool ok() const { return m_ok; }

  // Presses the keys down in order and releases them in the same order.
  void press(std::initializer_list<xcb_keysym_t> keysyms) {
    for (int type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
      for (xcb_keysym_t keysym : keysyms) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        if (!codes) continue;
        xcb_test_fake_input(m_connection, static_cast<std::uint8_t>(type), codes[0], XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        std::free(codes);
      }
    xcb_flush(m_connection);
  }

  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
  }

  // The next override-redirect window mapped (`map`) or any window unmapped, within `timeoutMs`.
  std::optional<xcb_window_t> await(bool map, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const int type = event->response_type & 0x7F;
        std::optional<xcb_window_t> window;
        if (map && type == XCB_MAP_NOTIFY) {
          auto* notify = reinterpret_cast<xcb_map_notify_event_t*>(event);
          if (notify->override_redirect) window = notify->window;
        } else if (!map && type == XCB_UNMAP_NOTIFY) {
          window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
        }
        std::free(event);
        if (window) return window;
      }
      pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
      poll(&fd, 1, 5);
    }
    return std::nullopt;
  }

 private:
  xcb_connection_t* m_connection = nullptr;
  xcb_key_symbols_t* m_symbols = nullptr;
  xcb_window_t m_root = 0;
  bool m_ok = false;
};

constexpr xcb_keysym_t kShift = 0xFFE1, kJ = 0x6A, kEscape = 0xFF1B;

// Closes the overlay; Esc is repeated until it lands (the overlay takes the keyboard a moment
// after it is mapped).
bool closeOverlay(Display& display) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    display.press({kEscape});
    if (display.await(false, 200)) return true;
  }
  return false;
}

void BM_SnipKeyToOverlay(benchmark::State& state) {
  Display display;
  if (!display.ok()) {
    state.SkipWithError("no X display: set DISPLAY to an X server of your own");
    return;
  }
  const std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / ("doziz-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  char* argv[] = {const_cast<char*>(DOZIZ_EXE), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, DOZIZ_EXE, nullptr, nullptr, argv, environ) != 0) {
    state.SkipWithError("doziz.exe did not start");
    return;
  }

  // It listens for later starts once it has its display; give it a second more to grab its keys
  // and settle, so the first selection is measured rather than the start. A press that still
  // goes nowhere is repeated.
  for (int i = 0; i < 600 && !std::filesystem::exists(runtime / "lanzhou-doziz.socket"); ++i) usleep(50000);
  sleep(1);
  std::optional<double> firstMs;
  for (int attempt = 0; attempt < 60 && !firstMs; ++attempt) {
    display.drain();
    const auto pressed = Clock::now();
    display.press({kShift, kJ});
    if (display.await(true, 500)) firstMs = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
  }
  if (!firstMs || !closeOverlay(display)) {
    state.SkipWithError("the snip key never showed the overlay");
  } else {
    for (auto _ : state) {
      display.drain();
      const auto pressed = Clock::now();
      display.press({kShift, kJ});
      const bool shown = display.await(true, 5000).has_value();
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - pressed).count());
      if (!shown || !closeOverlay(display)) {
        state.SkipWithError("the overlay did not show or close");
        break;
      }
    }
    state.counters["first_ms"] = *firstMs;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(runtime);
}
BENCHMARK(BM_SnipKeyToOverlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
