#pragma once

#include <functional>

namespace lz {

// SIGTERM, SIGINT and SIGHUP (a service manager, the end of a session, kill, Ctrl+C) call
// `handler` on the event loop instead of ending the process where it stands, so the program
// can end the way its own quit does. Call once, after the application object exists; a signal
// that arrives while the loop is busy is handled when it is free again.
void onTerminationSignals(std::function<void()> handler);

}  // namespace lz
