// The key mode of the terminal on standard input: single keys without the
// terminal's line editing and echo, its signals kept (Ctrl-C still breaks,
// Ctrl-Z still holds the run). There is one terminal per process, so the
// mode is process-wide.
#pragma once

namespace kalmur {

// Switches the terminal on `fd` to the key mode; nothing when `fd` is no
// terminal or the mode is on already. From then on its own settings come
// back on every way out: leave_key_mode, exit, SIGTERM, SIGHUP, SIGQUIT;
// Ctrl-Z gives them back while the run is held and fg takes the key mode
// up again.
void enter_key_mode(int fd);
// The terminal's own settings again.
void leave_key_mode();
bool key_mode_on();

}  // namespace kalmur
