// The break request: set asynchronously (Ctrl-C, the window) and tested by
// the run at every unit of its work. Testing it is a plain load, no system call.
#pragma once

#include <csignal>

namespace kalmur {

extern volatile std::sig_atomic_t break_flag;

inline bool break_requested() { return break_flag != 0; }
inline void request_break() { break_flag = 1; }
inline void clear_break_request() { break_flag = 0; }

// Ctrl-C (SIGINT) sets the break request from now on.
void install_break_handler();

}  // namespace kalmur
