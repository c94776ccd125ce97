// Watching the window's display connection: when it is lost, the run is
// ended by the program (see platform/display/display_loss.h) instead of by the
// display library's own message and exit; nor does a harmless error end it.
#pragma once

namespace kalmur {

// Called once the window is open. Only an X11 connection is watched.
void watch_for_display_loss();

// Called before the video system starts, which keeps the X error handler
// it finds and puts it back when it closes its connections: the handler
// set here also sees the errors that the closing brings in.
void pass_over_late_wakeups();

}  // namespace kalmur
