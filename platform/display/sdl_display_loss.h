// Watching the window's display connection: when it is lost, the run is
// ended by the program (see platform/display/display_loss.h) instead of by the
// display library's own message and exit.
#pragma once

namespace kalmur {

// Called once the window is open. Only an X11 connection is watched.
void watch_for_display_loss();

}  // namespace kalmur
