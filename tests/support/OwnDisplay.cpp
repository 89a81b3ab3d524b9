/*
 * Starts a private Xvfb and learns its display number through a pipe. It then points DISPLAY at it
 * and, when asked, starts openbox and waits until it manages. The server and window manager are
 * recorded as soon as they are spawned, even when a later step returns early. In that case m_name
 * stays empty, so ok() is false, and the destructor still ends both processes.
 */
#include "support/OwnDisplay.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace lz::testing {
namespace {

bool windowManagerWanted() {
  const char* wm = std::getenv("LZ_E2E_WM");
  // Only the exact value "openbox" turns the window manager on.
  return wm && std::string(wm) == "openbox";
}

// openbox announces itself on the root window's _NET_SUPPORTING_WM_CHECK once it manages.
bool windowManagerManages() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool found = false;
  if (!xcb_connection_has_error(c)) {
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // With only_if_exists set, the atom is NONE until some client has interned it.
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (atom && atom->atom != XCB_ATOM_NONE) {
      auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      // Four bytes are one window id, which is the full value asked for (length 1 in 32-bit
      // units).
      found = reply && xcb_get_property_value_length(reply) == 4;
      std::free(reply);
    }
    std::free(atom);
  }
  // Called on the error path too, because xcb requires a failed connection to be freed as well.
  xcb_disconnect(c);
  return found;
}

}  // namespace

OwnDisplay::OwnDisplay(int width, int height) {
  int fds[2];
  // With -displayfd, Xvfb picks a free display number and writes it into this pipe.
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    // For example, 2560 and 1600 give "2560x1600x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    // If Xvfb cannot be run, the parent reads EOF, `number` stays empty and the constructor
    // returns.
    _exit(127);
  }
  close(fds[1]);
  m_server.pid = pid;
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return;
  if (const char* previous = std::getenv("DISPLAY")) {
    m_previous = previous;
    m_hadPrevious = true;
  }
  const std::string name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  if (windowManagerWanted()) {
    m_windowManager = spawnProgram({"openbox", "--sm-disable", "--config-file", LZ_OPENBOX_RC}, {});
    // If openbox is not managing within 10 s, the constructor returns with m_name still empty.
    if (!waitUntil(windowManagerManages, 10000)) return;
  }
  m_name = name;
}

OwnDisplay::~OwnDisplay() {
  killProgram(m_windowManager);
  killProgram(m_server);
  if (m_hadPrevious)
    setenv("DISPLAY", m_previous.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace lz::testing
