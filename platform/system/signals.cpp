// The one way the programs take a signal.
#include "platform/system/signals.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>

namespace kalmur {

namespace {

struct sigaction action_of(SignalHandler handler, Interrupted interrupted) {
  // An empty mask blocks nothing extra while the handler runs. Returns leaves sa_flags at 0, so a
  // call the handler interrupts fails with EINTR instead of restarting.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = interrupted == Interrupted::Restarts ? SA_RESTART : 0;
  return action;
}

[[noreturn]] void refused(const char* what, int signal) {
  // Reads errno when it throws, so it must be called straight after the sigaction that failed.
  throw std::system_error(errno, std::generic_category(), std::string(what) + " of signal " + std::to_string(signal));
}

}  // namespace

void set_signal_handler(int signal, SignalHandler handler, Interrupted interrupted) {
  const struct sigaction action = action_of(handler, interrupted);
  if (sigaction(signal, &action, nullptr) != 0) refused("setting the handler", signal);
}

void set_signal_handler_unless_ignored(int signal, SignalHandler handler, Interrupted interrupted) {
  struct sigaction current {};
  // A null new action only reads the current disposition and changes nothing.
  if (sigaction(signal, nullptr, &current) != 0) refused("reading the handler", signal);
  if (current.sa_handler != SIG_IGN) set_signal_handler(signal, handler, interrupted);
}

void ignore_signal(int signal) { set_signal_handler(signal, SIG_IGN, Interrupted::Returns); }

// Builds no string and throws nothing, since neither is async-signal-safe. The caller decides what
// a false answer means.
bool set_signal_handler_in_handler(int signal, SignalHandler handler, Interrupted interrupted) {
  const struct sigaction action = action_of(handler, interrupted);
  return sigaction(signal, &action, nullptr) == 0;
}

}  // namespace kalmur
