// The key mode of the terminal on standard input: single keys without the
// terminal's line editing and echo, its signals kept (Ctrl-C still breaks,
// Ctrl-Z still holds the run). There is one terminal per process, so the
// mode is process-wide.
#pragma once

namespace kalmur {

// Switches the terminal on `fd` to the key mode; nothing when the mode is
// on already. From then on its own settings come back on every way out:
// leave_key_mode, exit, SIGTERM, SIGHUP, SIGQUIT; Ctrl-Z gives them back
// while the run is held and fg takes the key mode up again. False when
// `fd` is no terminal or the terminal refused the mode: it keeps its own
// settings (keys then come with Enter).
bool enter_key_mode(int fd);
// The terminal's own settings again; false when the terminal refused them.
bool leave_key_mode();
// Takes the signals that stop, continue and end the process, so that the
// terminal's settings are looked after from the first prompt on; enter_key_mode
// does it too.
void watch_terminal_signals();
bool key_mode_on();
// How many times the process has been continued after a stop (Ctrl-Z and
// fg): a change tells a wait that the shell has had the terminal and what
// the program showed may be gone from view.
int times_continued();

}  // namespace kalmur
