#pragma once

namespace lz::tools {

// SIGTERM, SIGINT and SIGHUP end the program the way closing its windows does: every window
// gets its close event (a running batch is cancelled there and drops its temporary files),
// then the event loop ends and the destructors run. Without this the default action kills the
// process mid-write. Call once, after the application object exists.
void quitCleanlyOnTerminationSignals();

}  // namespace lz::tools
