// The break request: set asynchronously (Ctrl-C, the window, an ending
// signal) and tested by the run at every unit of its work. Testing it is
// a plain load, no system call.
//
// An ending signal (SIGTERM, SIGHUP, SIGQUIT) is a break that cannot be
// refused: both programs act on it wherever they look for a break, the
// report is printed without waiting for a key, and the run ends with the
// signal's own status.
#pragma once

#include <csignal>

namespace kalmur {

extern volatile std::sig_atomic_t break_flag;
extern volatile std::sig_atomic_t ending_signal_number;

inline bool break_requested() { return break_flag != 0; }
inline void request_break() { break_flag = 1; }
// An ending signal keeps its break: nothing may take it for a key.
inline void clear_break_request() { break_flag = ending_signal_number != 0 ? 1 : 0; }

// The ending signal that arrived, 0 while none has.
inline int ending_signal() { return ending_signal_number; }

// Ctrl-C (SIGINT) sets the break request from now on.
void install_break_handler();

// SIGTERM, SIGHUP and SIGQUIT end the run through its break report from
// now on; a signal the caller's shell set to be ignored stays ignored.
// SIGXFSZ is ignored from now on: a file size limit fails the write. A
// second one while the first is still being handled ends the process at
// once, after the emergency clean-up below.
void install_ending_signal_handlers();
// Before that, an ending signal ends the process at once, after the
// emergency clean-up below (the terminal's settings given back).
void watch_ending_signals();

// Work done in a signal handler before the process ends at once: only
// async-signal-safe calls. Each is registered once; the handler has room
// for four, and a fifth throws std::length_error (a fault of the program).
void add_emergency_cleanup(void (*cleanup)());

// Ends the process by the ending signal that arrived, as it would have
// ended without a handler: the caller has restored the terminal and
// flushed its output. Returns (with the status 128 + n) only when the
// signal does not end the process by default.
int end_by_ending_signal();

}  // namespace kalmur
