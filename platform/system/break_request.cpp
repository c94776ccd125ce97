// The break request and the signal handlers that set it.
#include "platform/system/break_request.h"

#include <array>

namespace kalmur {

volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t ending_signal_number = 0;

namespace {

std::array<void (*)(), 4> emergency_cleanups{};
volatile std::sig_atomic_t cleanup_count = 0;

extern "C" void on_interrupt(int) { break_flag = 1; }

void set_handler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// The first ending signal asks the run to end; the handler then stays, and
// a second one (the run did not end soon enough for the sender) ends the
// process now by the signal's default action.
extern "C" void on_ending_signal(int signal) {
  if (ending_signal_number == 0) {
    ending_signal_number = signal;
    break_flag = 1;
    return;
  }
  for (int i = 0; i < cleanup_count; ++i) emergency_cleanups[static_cast<std::size_t>(i)]();
  set_handler(signal, SIG_DFL, 0);
  std::raise(signal);
}

void take_ending_signal(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  // no SA_RESTART: a blocking read returns to look at the flag
  if (current.sa_handler != SIG_IGN) set_handler(signal, on_ending_signal, 0);
}

}  // namespace

void install_break_handler() {
  set_handler(SIGINT, on_interrupt, 0);  // no SA_RESTART, as above
}

void install_ending_signal_handlers() {
  take_ending_signal(SIGTERM);
  take_ending_signal(SIGHUP);
  take_ending_signal(SIGQUIT);
  // A file size limit is a save's write error ("File too large"), told and
  // ended with its status like any other, not an ending without a word.
  std::signal(SIGXFSZ, SIG_IGN);
}

void add_emergency_cleanup(void (*cleanup)()) {
  for (int i = 0; i < cleanup_count; ++i) {
    if (emergency_cleanups[static_cast<std::size_t>(i)] == cleanup) return;
  }
  if (static_cast<std::size_t>(cleanup_count) == emergency_cleanups.size()) return;
  emergency_cleanups[static_cast<std::size_t>(cleanup_count)] = cleanup;
  cleanup_count = cleanup_count + 1;
}

int end_by_ending_signal() {
  const int signal = ending_signal_number;
  set_handler(signal, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  return 128 + signal;
}

}  // namespace kalmur
