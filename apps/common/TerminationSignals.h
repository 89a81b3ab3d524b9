#pragma once

namespace lz::tools {

// The panel names itself to the tools it starts in this environment variable (its process id).
inline constexpr char kPanelPidVariable[] = "LZ_PANEL_PID";

// SIGTERM, SIGINT and SIGHUP end the program the way closing its windows does: every window
// gets its close event (a running batch is cancelled there and drops its temporary files),
// then the event loop ends and the destructors run (a picture or text on the clipboard is
// handed to the desktop's clipboard manager then). Without this the default action kills the
// process mid-write. Call once, after the application object exists.
void quitCleanlyOnTerminationSignals();

// A copy the panel started from its own folder ends the same way when the panel ends, even by
// SIGKILL or a crash, instead of staying behind with its keys; a copy started any other way
// is left alone. Call once, after the application object exists.
void quitWithThePanel();

}  // namespace lz::tools
