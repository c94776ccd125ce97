// The one way the programs take a signal: every handler, ignored signal
// and default action is set through here, with what the system answers
// looked at. The signals themselves are listed where they are handled
// (break_request.cpp: Ctrl-C and the ending signals; terminal_mode.cpp:
// the stop and continue of the process).
#pragma once

namespace kalmur {

using SignalHandler = void (*)(int);

// What a system call that the handler interrupts does: returns (EINTR),
// so that a blocking read comes back to look at the break request, or
// goes on as if nothing had come.
enum class Interrupted { Returns, Restarts };

// Sets the handler of `signal`. The system refuses only a signal or
// handler that cannot be, a fault of the program: that throws
// std::system_error.
void set_signal_handler(int signal, SignalHandler handler, Interrupted interrupted);
// The same, except where the signal is ignored: a signal that the caller's
// shell set to be ignored (nohup) stays ignored.
void set_signal_handler_unless_ignored(int signal, SignalHandler handler, Interrupted interrupted);
// The signal is ignored from now on.
void ignore_signal(int signal);

// From inside a signal handler, where nothing can be thrown or told: only
// async-signal-safe calls. Returns false when the system refused.
bool set_signal_handler_in_handler(int signal, SignalHandler handler, Interrupted interrupted);

}  // namespace kalmur
