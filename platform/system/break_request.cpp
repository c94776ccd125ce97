// The break request and the signal handlers that set it.
#include "platform/system/break_request.h"

#include <array>
#include <stdexcept>
#include <string>

#include "platform/system/signals.h"

namespace kalmur {

volatile std::sig_atomic_t break_flag = 0;
volatile std::sig_atomic_t ending_signal_number = 0;

namespace {

// The signals that end the run through its break report.
constexpr int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT};

std::array<void (*)(), 4> emergency_cleanups{};
volatile std::sig_atomic_t cleanup_count = 0;
// Set once a run looks for the ending signals' break; before that an
// ending signal ends the process at once.
volatile std::sig_atomic_t run_ends_on_signal = 0;

extern "C" void on_interrupt(int) { break_flag = 1; }

// The first ending signal asks the run to end, where a run looks for it;
// the handler then stays, and a second one (the run did not end soon
// enough for the sender) ends the process now by the signal's default
// action, after the emergency clean-up.
extern "C" void on_ending_signal(int signal) {
  if (run_ends_on_signal && ending_signal_number == 0) {
    ending_signal_number = signal;
    break_flag = 1;
    return;
  }
  for (int i = 0; i < cleanup_count; ++i) emergency_cleanups[static_cast<std::size_t>(i)]();
  // Never refused for an ending signal, and nothing could be told here.
  set_signal_handler_in_handler(signal, SIG_DFL, Interrupted::Returns);
  std::raise(signal);
}

}  // namespace

void install_break_handler() {
  // A blocking read returns to look at the flag.
  set_signal_handler(SIGINT, on_interrupt, Interrupted::Returns);
}

void watch_ending_signals() {
  for (int signal : ending_signals) set_signal_handler_unless_ignored(signal, on_ending_signal, Interrupted::Returns);
}

void install_ending_signal_handlers() {
  run_ends_on_signal = 1;
  watch_ending_signals();
  // A file size limit is a save's write error ("File too large"), told and
  // ended with its status like any other, not an ending without a word.
  ignore_signal(SIGXFSZ);
}

void add_emergency_cleanup(void (*cleanup)()) {
  for (int i = 0; i < cleanup_count; ++i) {
    if (emergency_cleanups[static_cast<std::size_t>(i)] == cleanup) return;
  }
  // The handler cannot allocate: the table has a fixed size, which a new
  // clean-up must not find full without being told.
  if (static_cast<std::size_t>(cleanup_count) == emergency_cleanups.size()) {
    throw std::length_error("more emergency clean-ups than the " + std::to_string(emergency_cleanups.size()) +
                            " the signal handler has room for");
  }
  emergency_cleanups[static_cast<std::size_t>(cleanup_count)] = cleanup;
  cleanup_count = cleanup_count + 1;
}

int end_by_ending_signal() {
  const int signal = ending_signal_number;
  set_signal_handler(signal, SIG_DFL, Interrupted::Returns);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  return 128 + signal;
}

}  // namespace kalmur
